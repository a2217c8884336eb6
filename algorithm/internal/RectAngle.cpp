/*
 * Brings a rotated rectangle's angle into [-90, 0) by 90-degree steps, swapping width and height
 * on each odd number of steps. The folded forms start from that result and move angles below -45
 * up by 90 with a matching swap.
 */
#include "internal/RectAngle.h"

#include <utility>

namespace algorithm {

namespace {

constexpr double kQuarterTurn = 90.0;
constexpr float kFoldLimit = -45.0f;

}  // namespace

cv::RotatedRect LegacyRotatedRect(const cv::RotatedRect& rect) {
    cv::RotatedRect legacy = rect;
    double angle = rect.angle;
    bool swapped = false;
    // A rectangle's edges point along angle and angle +- 90 (modulo 180): exactly one of them
    // lies in [-90, 0).
    while (angle >= 0.0) {
        angle -= kQuarterTurn;
        swapped = !swapped;
    }
    while (angle < -kQuarterTurn) {
        angle += kQuarterTurn;
        swapped = !swapped;
    }
    legacy.angle = static_cast<float>(angle);
    if (swapped) std::swap(legacy.size.width, legacy.size.height);
    return legacy;
}

float LegacyRectAngle(const cv::RotatedRect& rect) { return LegacyRotatedRect(rect).angle; }

float FoldRectAngle(float angle) {
    // Example: -60 becomes 30, while -45 and -10 are kept.
    return angle < kFoldLimit ? static_cast<float>(static_cast<double>(angle) + kQuarterTurn) : angle;
}

float FoldedRectAngle(const cv::RotatedRect& rect) { return FoldRectAngle(LegacyRectAngle(rect)); }

cv::RotatedRect FoldedRotatedRect(const cv::RotatedRect& rect) {
    cv::RotatedRect folded = LegacyRotatedRect(rect);
    const float angle = FoldRectAngle(folded.angle);
    // The angle changes only when 90 was added, so a change signals that the near-horizontal edge
    // was the height.
    if (angle != folded.angle) std::swap(folded.size.width, folded.size.height);
    folded.angle = angle;
    return folded;
}

}  // namespace algorithm
