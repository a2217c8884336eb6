#pragma once

// The equivalence tests hold a fast route to the plain one sample for sample; when they part, the
// message names the first sample that differs instead of only saying that the images do.

#include <opencv2/core.hpp>

#include <string>

// Describes the first differing sample of two 8-bit single-channel images, or "" when they are the same.
inline std::string Difference(const cv::Mat& expected, const cv::Mat& actual) {
    if (expected.size() != actual.size() || expected.type() != actual.type()) return "size or type differs";
    if (cv::countNonZero(expected != actual) == 0) return "";
    for (int y = 0; y < expected.rows; ++y)
        for (int x = 0; x < expected.cols; ++x)
            if (expected.at<uchar>(y, x) != actual.at<uchar>(y, x))
                return "sample (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(expected.at<uchar>(y, x)) + " expected, " +
                       std::to_string(actual.at<uchar>(y, x)) + " found";
    return "";
}
