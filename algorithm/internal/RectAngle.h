#pragma once

// Angle convention of rotated rectangles used throughout the library.
//
// The algorithms are written for rotated rectangles whose angle lies in [-90, 0): the angle of
// the rectangle's width edge, whose direction lies in that range (an axis-aligned rectangle has
// -90). OpenCV 4.5 and later report minAreaRect angles in (0, 90] instead. Every caller converts
// through the functions here, so the convention lives in one place.

#include <opencv2/core/types.hpp>

#include <utility>

namespace algorithm {

// The same rectangle with its angle brought into [-90, 0) by steps of 90 degrees. Each step
// swaps width and height, so the width edge still lies along the angle and points() are
// unchanged. The angle arithmetic is done in double precision.
inline cv::RotatedRect LegacyRotatedRect(const cv::RotatedRect& rect) {
    constexpr double kQuarterTurn = 90.0;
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

// The rectangle's angle in [-90, 0) (see LegacyRotatedRect), in degrees.
inline float LegacyRectAngle(const cv::RotatedRect& rect) { return LegacyRotatedRect(rect).angle; }

// Folds a rectangle angle in [-90, 0) to the angle of the edge nearest to horizontal, in
// [-45, 45): a < -45 becomes a + 90 (computed in double, stored as float); others are kept.
inline float FoldRectAngle(float angle) {
    constexpr double kQuarterTurn = 90.0;
    constexpr float kFoldLimit = -45.0f;
    return angle < kFoldLimit ? static_cast<float>(static_cast<double>(angle) + kQuarterTurn) : angle;
}

// Folded angle of a rectangle as OpenCV reports it: FoldRectAngle(LegacyRectAngle(rect)).
inline float FoldedRectAngle(const cv::RotatedRect& rect) { return FoldRectAngle(LegacyRectAngle(rect)); }

// The whole rectangle folded: its angle is FoldedRectAngle(rect), in [-45, 45), and whenever the
// fold adds 90 degrees width and height are exchanged with it, so that the width is always the
// extent along the edge nearest to horizontal. Folding only the angle would leave the width on
// the near-vertical edge (an upright portrait sheet would get its height as width), and corners
// rebuilt as centre +- (width / 2, height / 2) would then miss the sheet.
inline cv::RotatedRect FoldedRotatedRect(const cv::RotatedRect& rect) {
    cv::RotatedRect folded = LegacyRotatedRect(rect);
    const float angle = FoldRectAngle(folded.angle);
    if (angle != folded.angle) std::swap(folded.size.width, folded.size.height);
    folded.angle = angle;
    return folded;
}

}  // namespace algorithm
