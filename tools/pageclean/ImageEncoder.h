#pragma once

// Encodes one page for the single-page containers with what OpenCV's encoders cannot set: PNG
// through libpng (one bit per pixel when asked, the pHYs resolution), JPEG through libjpeg (the
// JFIF density), PNM through OpenCV (PBM for one bit per pixel).

#include <opencv2/core.hpp>

#include <string>

#include "OutputKind.h"

namespace pageclean {

// image: 8-bit with one channel or three (blue-green-red); for a bilevel kind only 0 and 255.
bool EncodePage(const cv::Mat& image, const OutputKind& kind, std::string& bytes, std::string& error);

}  // namespace pageclean
