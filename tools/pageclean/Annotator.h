#pragma once

// Draws what the detectors found onto a reduced copy of the page, each kind in its own colour,
// with a legend in a panel beside it, so that a person sees at a glance what was found.

#include <opencv2/core.hpp>

#include <vector>

#include "PageFindings.h"

namespace pageclean {

// Long side of annotated pictures, pixels (pages smaller than this keep their size).
constexpr int kAnnotatedLongSide = 1600;

cv::Mat Annotate(const cv::Mat& page, const PageRecord& record, int longSide = kAnnotatedLongSide);

// A copy whose long side is at most longSide pixels (area averaging).
cv::Mat Reduce(const cv::Mat& image, int longSide);

// What clean erased, for people to see at a glance: the page reduced to longSide, faded to grey,
// with every erased pixel (erased: one channel, the page's size, non-zero where erased) in
// magenta. Empty for an empty page or a mask of another size.
cv::Mat ErasedOverlay(const cv::Mat& page, const cv::Mat& erased, int longSide);

// The pictures side by side at the height of the first, reduced to longSide; empty for none.
cv::Mat SideBySide(const std::vector<cv::Mat>& pictures, int longSide);

}  // namespace pageclean
