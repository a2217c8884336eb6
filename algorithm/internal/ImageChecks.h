#pragma once

#include <opencv2/core.hpp>

namespace algorithm {

// An image with no pixel data, no elements or no dimensions. Every operation of the library
// checks this first and answers with its neutral result.
bool IsEmptyImage(const cv::Mat& image);

// A rectangle with both sides positive: one that holds a pixel.
inline bool HasArea(const cv::Rect& r) { return r.width > 0 && r.height > 0; }

// Whether every sample of an 8-bit one-channel image is 0 or 255: the answer of
// CImageAlgorithmCommon::IsBinaryImage for such an image, found in one pass that stops at the
// first other sample (at once on a grey scan). False for an empty image or another type.
bool HasOnlyBlackAndWhite(const cv::Mat& grey);

}  // namespace algorithm
