#include "layout/detail/TableJoints.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <iterator>

namespace algorithm {

std::vector<cv::Point> JointPoints(const cv::Mat& joints, double maxArea) {
    std::vector<cv::Point> points;
    if (joints.empty()) return points;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(joints, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (const auto& contour : contours) {
        if (contour.empty() || cv::contourArea(contour) > maxArea) continue;
        const cv::Point first = contour.front();
        const cv::Point last = contour.back();
        points.emplace_back((first.x + last.x) / 2, (first.y + last.y) / 2);
    }
    return points;
}

void OrderJoints(std::vector<cv::Point>& points, int tolerance, bool horizontal) {
    // Along rows the band coordinate is y and the order within a band is x; along columns the
    // other way round.
    const auto across = [horizontal](const cv::Point& p) { return horizontal ? p.y : p.x; };
    const auto along = [horizontal](const cv::Point& p) { return horizontal ? p.x : p.y; };
    std::stable_sort(points.begin(), points.end(),
                     [&](const cv::Point& a, const cv::Point& b) { return across(a) < across(b); });
    auto bandStart = points.begin();
    while (bandStart != points.end()) {
        const int limit = across(*bandStart);
        // A band holds at least its first point, whatever the tolerance.
        auto bandEnd = std::find_if(std::next(bandStart), points.end(), [&](const cv::Point& p) {
            return static_cast<long long>(across(p)) - limit >= tolerance;
        });
        std::stable_sort(bandStart, bandEnd,
                         [&](const cv::Point& a, const cv::Point& b) { return along(a) < along(b); });
        bandStart = bandEnd;
    }
}

}  // namespace algorithm
