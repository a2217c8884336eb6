#pragma once

#include <opencv2/core.hpp>

namespace algorithm {

// An image with no pixel data, no elements or no dimensions. Every operation of the library
// checks this first and answers with its neutral result.
bool IsEmptyImage(const cv::Mat& image);

}  // namespace algorithm
