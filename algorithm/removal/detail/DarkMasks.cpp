#include "removal/detail/DarkMasks.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

namespace {

constexpr double kMaskSet = 255.0;

}  // namespace

void MakeDarkImage(const cv::Mat& grey, int lightThreshold, cv::Mat& dark) {
    cv::threshold(grey, dark, lightThreshold, kMaskSet, cv::THRESH_BINARY_INV);
}

void MakeNearDarkMask(const cv::Mat& dark, int maskDistance, cv::Mat& nearDark) {
    if (maskDistance <= 0) {
        nearDark = cv::Mat::zeros(dark.size(), CV_8UC1);
        return;
    }
    // The city-block distance transform with the 3 x 3 mask is exact: a pixel lies below
    // maskDistance exactly when a dark pixel is within maskDistance - 1 steps of the cross.
    // Outside the image counts as light (the default border of dilate adds nothing).
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    if (maskDistance == 1) {
        dark.copyTo(nearDark);
        return;
    }
    cv::dilate(dark, nearDark, cross, cv::Point(-1, -1), maskDistance - 1);
}

int CountSetPixels(const cv::Mat& mask, const cv::Rect& window) {
    const cv::Rect inside = window & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0;
    return cv::countNonZero(mask(inside));
}

}  // namespace algorithm
