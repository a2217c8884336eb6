#pragma once

// A neighbourhood filter applied only around a box whose result is known in advance.
//
// The margin searches paint the page's content box black before they blur and grow their masks:
// inside it the result is fixed (black, or set), and only the margin band, about a third of the
// page, needs the filter. Each strip of the band is filtered on a copy of itself widened by the
// filter's reach (clipped to the page), so every pixel of the strip sees the same neighbours as
// on the whole page, and the page's sides stay the copy's sides (the same border rule applies).

#include <opencv2/core.hpp>

#include <functional>

namespace algorithm {

// A filter from one image to another of the same size whose output pixel depends on the input
// pixels at most reach rows and columns away (and on the image's sides, through its border rule).
using NeighbourhoodFilter = std::function<void(const cv::Mat& in, cv::Mat& out)>;

// dst (allocated here, never sharing src's pixels) = filter(src) outside box and inside
// everywhere inside box (box clipped to the page; an empty box filters the whole page).
// src: one-channel 8-bit.
void FilterOutsideBox(const cv::Mat& src, const cv::Rect& box, int reach, const NeighbourhoodFilter& filter,
                      uchar inside, cv::Mat& dst);

}  // namespace algorithm
