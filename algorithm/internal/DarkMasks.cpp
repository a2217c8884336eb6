/*
 * Thresholds grey into paper and dark masks, grows dark pixels into a near-dark mask by city-block
 * distance, and counts set pixels in clipped windows.
 */
#include "internal/DarkMasks.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

namespace {

constexpr double kMaskSet = 255.0;

}  // namespace

void MakeLightAndDarkMasks(const cv::Mat& grey, int lightThreshold, cv::Mat& light, cv::Mat& dark) {
    cv::threshold(grey, light, lightThreshold, kMaskSet, cv::THRESH_BINARY);
    cv::bitwise_not(light, dark);
}

void MakeNearDarkMask(const cv::Mat& light, int maskDistance, cv::Mat& nearDark) {
    cv::Mat distance;
    cv::distanceTransform(light, distance, cv::DIST_L1, cv::DIST_MASK_3, CV_32F);
    // Dark pixels have distance 0; with maskDistance 2, light pixels one step away (distance 1)
    // are set too.
    cv::compare(distance, static_cast<double>(maskDistance), nearDark, cv::CMP_LT);
}

int CountSetPixels(const cv::Mat& mask, const cv::Rect& window) {
    const cv::Rect inside = window & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0;
    return cv::countNonZero(mask(inside));
}

}  // namespace algorithm
