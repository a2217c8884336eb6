#pragma once

// Direction of a line segment in whole degrees, shared by the segment merge and the
// line classification of the cut-line finder so that both bucket segments alike.

#include <opencv2/core.hpp>

namespace algorithm {

// Angle of a segment (x1, y1, x2, y2) with the image x axis, in whole degrees in -90 .. 90
// (image coordinates, y downwards: a segment descending to the right has a positive angle).
// The slope is a single-precision quotient and its arc tangent is taken in single precision;
// the product with 180 is single precision, the division by pi double precision, and the
// result is rounded half away from zero. A segment with x2 == x1 (including a single point)
// has angle 90. A nearly vertical segment gets 89 or -89 depending on its direction.
int SegmentAngleDegrees(const cv::Vec<int, 4>& segment);

}  // namespace algorithm
