#pragma once

// The fill-ratio measure shared by the border and mark searches.

#include <opencv2/core.hpp>

namespace algorithm {

// Row and column fill ratios of a binary (0/255) region of height x width pixels: rowFill is the
// share of its rows holding at least two set pixels, columnFill the same for its columns. A
// straight stroke one pixel thick has one ratio near 1 and the other 0; a filled blob has both
// near 1. False, outputs untouched, for an empty region or a non-positive size.
bool ComputeRowColumnFill(const cv::Mat& region, int height, int width, float& rowFill, float& columnFill);

}  // namespace algorithm
