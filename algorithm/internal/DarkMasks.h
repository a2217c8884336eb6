#pragma once

// The masks the margin searches (black borders, marks) judge components on, and the counting of
// set pixels in windows of them.
//
// light mask: 255 where grey > lightThreshold (paper), else 0.
// dark image: its inverse, 255 on dark pixels.
// near-dark mask: 255 where the city-block distance to the nearest dark pixel is below a limit
//   (dark pixels themselves included), that is the dark pixels grown by a diamond.

#include <opencv2/core.hpp>

namespace algorithm {

// Light mask and dark image of an 8-bit grey image.
void MakeLightAndDarkMasks(const cv::Mat& grey, int lightThreshold, cv::Mat& light, cv::Mat& dark);

// Near-dark mask of a light mask: the city-block distance transform (32-bit float) of the light
// mask compared with maskDistance. A limit of 0 or less gives an empty mask.
void MakeNearDarkMask(const cv::Mat& light, int maskDistance, cv::Mat& nearDark);

// Number of nonzero pixels of an 8-bit mask inside window, the window clipped to the mask. For
// a 0/255 mask this is the window's sum divided by 255.
int CountSetPixels(const cv::Mat& mask, const cv::Rect& window);

}  // namespace algorithm
