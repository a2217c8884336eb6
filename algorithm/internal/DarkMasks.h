#pragma once

// The masks the margin searches (black borders, marks) judge components on, and the counting of
// set pixels in windows of them.
//
// light mask: 255 where grey > lightThreshold (paper), else 0.
// dark image: its inverse, 255 on dark pixels.
// near-dark mask: 255 where the city-block distance to the nearest dark pixel is below a limit
//   (dark pixels themselves included), that is the dark pixels grown by a diamond.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace algorithm {

constexpr double kMaskSet = 255.0;

// Light mask and dark image of an 8-bit grey image.
inline void MakeLightAndDarkMasks(const cv::Mat& grey, int lightThreshold, cv::Mat& light, cv::Mat& dark) {
    cv::threshold(grey, light, lightThreshold, kMaskSet, cv::THRESH_BINARY);
    cv::bitwise_not(light, dark);
}

// Near-dark mask of a light mask: the city-block distance transform (32-bit float) of the light
// mask compared with maskDistance. A limit of 0 or less gives an empty mask.
inline void MakeNearDarkMask(const cv::Mat& light, int maskDistance, cv::Mat& nearDark) {
    cv::Mat distance;
    cv::distanceTransform(light, distance, cv::DIST_L1, cv::DIST_MASK_3, CV_32F);
    cv::compare(distance, static_cast<double>(maskDistance), nearDark, cv::CMP_LT);
}

// Number of nonzero pixels of an 8-bit mask inside window, the window clipped to the mask. For
// a 0/255 mask this is the window's sum divided by 255.
inline int CountSetPixels(const cv::Mat& mask, const cv::Rect& window) {
    const cv::Rect inside = window & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0;
    return cv::countNonZero(mask(inside));
}

// Row and column fill ratios of a binary (0/255) region of height x width pixels: Fr is the
// share of its rows holding at least two set pixels, Fc the same for its columns. A straight
// stroke one pixel thick has one ratio near 1 and the other 0; a filled blob has both near 1.
// False, outputs untouched, for an empty region or a non-positive size.
inline bool ComputeRowColumnFill(const cv::Mat& region, int height, int width, float& rowFill,
                                 float& columnFill) {
    if (region.empty() || height <= 0 || width <= 0) return false;
    // Two set pixels make a row or column count: per-line sums divided by 255 saturate to
    // 8 bits and then only "more than one" is kept.
    constexpr int kLeastPixels = 2;
    cv::Mat rowSums;
    cv::Mat columnSums;
    cv::reduce(region, rowSums, 1, cv::REDUCE_SUM, CV_32S);
    cv::reduce(region, columnSums, 0, cv::REDUCE_SUM, CV_32S);
    const int setValue = static_cast<int>(kMaskSet);
    int fullRows = 0;
    for (int y = 0; y < rowSums.rows; ++y) fullRows += rowSums.at<int>(y, 0) / setValue >= kLeastPixels;
    int fullColumns = 0;
    for (int x = 0; x < columnSums.cols; ++x)
        fullColumns += columnSums.at<int>(0, x) / setValue >= kLeastPixels;
    rowFill = static_cast<float>(fullRows) / static_cast<float>(height);
    columnFill = static_cast<float>(fullColumns) / static_cast<float>(width);
    return true;
}

}  // namespace algorithm
