#pragma once

// Pages for the trained-network tests, drawn with the shared test-page helpers.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "TestPages.h"

namespace trainedpages {

inline cv::Mat Bgr(const cv::Mat& grey) {
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The page turned k quarter turns clockwise.
inline cv::Mat Turned(const cv::Mat& page, int quarterTurns) {
    static const int kCodes[] = {-1, cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    if (quarterTurns % 4 == 0) return page.clone();
    cv::Mat out;
    cv::rotate(page, out, kCodes[quarterTurns % 4]);
    return out;
}

// Bounding box of the pixels darker than paper.
inline cv::Rect InkBox(const cv::Mat& bgr) {
    cv::Mat grey, ink;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, ink, 128, 255, cv::THRESH_BINARY_INV);
    return cv::boundingRect(ink);
}

inline double Iou(const cv::Rect& a, const cv::Rect& b) {
    const double inter = (a & b).area();
    const double uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0.0;
}

// Axis-parallel box of a detector's quadrilateral (corners top-left .. bottom-left).
inline cv::Rect QuadBox(const cv::Mat& quad) { return cv::boundingRect(quad); }

}  // namespace trainedpages
