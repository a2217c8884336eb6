#pragma once

// The crossings of a table's rulings as points, and their order along rows or columns.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

// One point per small blob of joints (contours of area at most maxArea, outer borders and holes):
// the integer midpoint of the contour's first and last points, which is the centre of the
// blob's top row; a one-point contour gives that point.
std::vector<cv::Point> JointPoints(const cv::Mat& joints, double maxArea);

// Orders points row by row (horizontal) or column by column (vertical). Rows: the points sorted
// by y are cut into bands, a band starting at the first point at least tolerance below the
// band's first point; each band is ordered by x. Columns: the same with x and y exchanged. Both
// sorts are stable, so points equal in both coordinates keep their input order. Within a band
// this is the order "same row when closer than tolerance, then by x"; unlike that comparison it
// is a consistent order for any point set (chained points each within tolerance of the next).
void OrderJoints(std::vector<cv::Point>& points, int tolerance, bool horizontal);

}  // namespace algorithm
