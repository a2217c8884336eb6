/*
 * Counts ink in rectangles in two ways: through an integral of 0/1 samples built once, or by
 * counting the image as it is now. Both clip the rectangle to the image first.
 */
#include "internal/InkIntegral.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

InkIntegral::InkIntegral(const cv::Mat& binary) {
    if (binary.empty() || binary.type() != CV_8UC1) return;
    size_ = binary.size();
    cv::Mat ones;
    // With threshold 0 and maximum 1, every nonzero sample becomes 1, so the sums count pixels
    // rather than adding up 255s.
    cv::threshold(binary, ones, 0, 1, cv::THRESH_BINARY);
    cv::integral(ones, sums_, CV_32S);
}

int InkIntegral::Count(const cv::Rect& rect) const {
    const cv::Rect clipped = rect & cv::Rect(cv::Point(0, 0), size_);
    // An integral that was never built keeps a 0 x 0 size, so every clipped rectangle is empty
    // here and sums_ is never read.
    if (clipped.width <= 0 || clipped.height <= 0) return 0;
    const int x0 = clipped.x, y0 = clipped.y, x1 = clipped.x + clipped.width, y1 = clipped.y + clipped.height;
    // Inclusion-exclusion on the (rows + 1) x (cols + 1) integral. For example, rect (1, 1, 2, 2)
    // gives S(3,3) - S(1,3) - S(3,1) + S(1,1).
    return sums_.at<int>(y1, x1) - sums_.at<int>(y0, x1) - sums_.at<int>(y1, x0) + sums_.at<int>(y0, x0);
}

int CountInk(const cv::Mat& binary, const cv::Rect& rect) {
    if (binary.empty()) return 0;
    const cv::Rect clipped = rect & cv::Rect(0, 0, binary.cols, binary.rows);
    if (clipped.width <= 0 || clipped.height <= 0) return 0;
    return cv::countNonZero(binary(clipped));
}

}  // namespace algorithm
