/*
 * Keeps a contour only when both its open path and one bounding-box side reach minExtent.
 */
#include "geometry/detail/LongContour.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

bool IsLongContour(const std::vector<cv::Point>& contour, double minExtent) {
    if (cv::arcLength(contour, false) < minExtent) return false;
    const cv::Rect box = cv::boundingRect(contour);
    return box.width >= minExtent || box.height >= minExtent;
}

}  // namespace algorithm
