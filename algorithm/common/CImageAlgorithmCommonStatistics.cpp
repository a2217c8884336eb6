// Image statistics and predicates of CImageAlgorithmCommon.

#include <opencv2/imgproc.hpp>

#include "common/CImageAlgorithmCommon.h"
#include "internal/ImageChecks.h"

using algorithm::IsEmptyImage;

bool CImageAlgorithmCommon::IsBinaryImage(cv::Mat image) {
    if (IsEmptyImage(image)) return false;
    cv::Mat copy = image.clone();
    cv::Mat thresholded;
    cv::threshold(copy, thresholded, 128, 255, cv::THRESH_BINARY);
    cv::Mat difference;
    cv::absdiff(copy, thresholded, difference);
    // Colour deviations are mixed with the blue-first weighting (0.114, 0.587, 0.299 on the
    // stored channels) and rounded, so a lone deviation of 1 in the first channel vanishes.
    if (difference.type() == CV_8UC3) cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(difference) == 0;
}
