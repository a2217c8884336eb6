#pragma once

// Angle convention of rotated rectangles used throughout the library.
//
// The algorithms are written for rotated rectangles whose angle lies in [-90, 0): the angle of
// the rectangle's width edge, whose direction lies in that range (an axis-aligned rectangle has
// -90). OpenCV 4.5 and later report minAreaRect angles in (0, 90] instead. Every caller converts
// through the functions here, so the convention lives in one place.

#include <opencv2/core/types.hpp>

namespace algorithm {

// The same rectangle with its angle brought into [-90, 0) by steps of 90 degrees. Each step
// swaps width and height, so the width edge still lies along the angle and points() are
// unchanged. The angle arithmetic is done in double precision.
cv::RotatedRect LegacyRotatedRect(const cv::RotatedRect& rect);

// The rectangle's angle in [-90, 0) (see LegacyRotatedRect), in degrees.
float LegacyRectAngle(const cv::RotatedRect& rect);

// Folds a rectangle angle in [-90, 0) to the angle of the edge nearest to horizontal, in
// [-45, 45): a < -45 becomes a + 90 (computed in double, stored as float); others are kept.
float FoldRectAngle(float angle);

// Folded angle of a rectangle as OpenCV reports it: FoldRectAngle(LegacyRectAngle(rect)).
float FoldedRectAngle(const cv::RotatedRect& rect);

// The whole rectangle folded: its angle is FoldedRectAngle(rect), in [-45, 45), and whenever the
// fold adds 90 degrees width and height are exchanged with it, so that the width is always the
// extent along the edge nearest to horizontal. Folding only the angle would leave the width on
// the near-vertical edge (an upright portrait sheet would get its height as width), and corners
// rebuilt as centre +- (width / 2, height / 2) would then miss the sheet.
cv::RotatedRect FoldedRotatedRect(const cv::RotatedRect& rect);

}  // namespace algorithm
