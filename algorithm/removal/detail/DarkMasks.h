#pragma once

// The masks the margin searches (black borders, marks) judge components on, and the counting of
// set pixels in windows of them.
//
// dark image: 255 where grey <= lightThreshold (not paper), else 0; the inverse of the light
//   mask (paper 255).
// near-dark mask: 255 where the city-block distance to the nearest dark pixel is below a limit
//   (dark pixels themselves included), that is the dark pixels grown by a diamond.

#include <opencv2/core.hpp>

namespace algorithm {

// Dark image of an 8-bit grey image: 255 where grey <= lightThreshold, the inverse of the light
// mask.
void MakeDarkImage(const cv::Mat& grey, int lightThreshold, cv::Mat& dark);

// Near-dark mask: 255 where the city-block distance transform (32-bit float) of the light mask
// is below maskDistance. Computed from the dark image (the light mask's inverse) as its dilation
// by the city-block ball of radius maskDistance - 1, that is maskDistance - 1 dilations by the
// 3 x 3 cross: the same mask without the page-sized float image. A limit of 0 or less gives an
// empty mask.
void MakeNearDarkMask(const cv::Mat& dark, int maskDistance, cv::Mat& nearDark);

// Number of nonzero pixels of an 8-bit mask inside window, the window clipped to the mask. For
// a 0/255 mask this is the window's sum divided by 255.
int CountSetPixels(const cv::Mat& mask, const cv::Rect& window);

}  // namespace algorithm
