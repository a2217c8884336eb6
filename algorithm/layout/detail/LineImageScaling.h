#pragma once

// The layout finders hand their rulings back as a page-sized mask: the 1000-pixel working mask
// scaled to the page by nearest neighbour. cv::resize with INTER_NEAREST looks every output
// sample up through its offset table; a working row covers three to five page rows on an A4
// page, so here each distinct source row is gathered once and the rows that repeat it are
// copies of the first. The samples are cv::resize's: the same offsets (floor of the position
// times the inverse scale, clamped to the last sample) on both axes.

#include <opencv2/core.hpp>

namespace algorithm {

// dst = src (8-bit, one channel) scaled to size by nearest neighbour, sample for sample what
// cv::resize(src, dst, size, 0, 0, cv::INTER_NEAREST) gives. Other types are handed to
// cv::resize. An empty src or size gives an empty dst. dst may be src.
void ScaleNearest(const cv::Mat& src, cv::Mat& dst, const cv::Size& size);

}  // namespace algorithm
