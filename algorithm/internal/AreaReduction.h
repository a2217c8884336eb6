#pragma once

// Reduction of an 8-bit grey image by pixel-area averaging: the same image as
// cv::resize(src, dst, cv::Size(), factor, factor, cv::INTER_AREA) for a factor below 1 whose
// inverse is not a whole number, computed with the same single-precision weights, in the same
// order of operations, but with the horizontal pass of each source row done once (OpenCV repeats
// it for every output row the source row touches), four source rows at a time in the lanes of
// one vector, and with a fixed number of taps per output column instead of a scattered table. The cut line's
// working copy and the layout's working page are made with it.
//
// Method: each output column is the weighted sum of the source samples its cell covers (weights
// = covered fraction / cell width, partial cells at both ends); each output row the weighted sum
// of the horizontally reduced source rows its cell covers. A source row shared by two output
// cells is reduced once and weighted into both.

#include <opencv2/core.hpp>

namespace algorithm {

// dst = the area reduction of src (8-bit, one channel) by factor (0 < factor < 1). Other inputs,
// and factors whose inverse is whole (where OpenCV averages whole blocks by another rule), are
// handed to cv::resize, so the result is always OpenCV's. dst may be src.
void ReduceByArea(const cv::Mat& src, cv::Mat& dst, double factor);

}  // namespace algorithm
