/*
 * Converts a segment's end points into a whole-degree angle from the arc tangent of its slope,
 * with 90 for vertical segments.
 */
#include "internal/SegmentAngle.h"

#include <cmath>

#include "internal/Rounding.h"

namespace algorithm {

int SegmentAngleDegrees(const cv::Vec<int, 4>& segment) {
    constexpr int kVerticalAngle = 90;
    const int dx = segment[2] - segment[0];
    if (dx == 0) return kVerticalAngle;
    const float slope = static_cast<float>(segment[3] - segment[1]) / static_cast<float>(dx);
    const float halfTurns = std::atan(slope) * 180.0f;
    // For example, slope 1 gives atan 0.785; times 180 that is 141.37, and over pi it is 45.
    return RoundHalfAwayFromZero(static_cast<double>(halfTurns) / CV_PI);
}

}  // namespace algorithm
