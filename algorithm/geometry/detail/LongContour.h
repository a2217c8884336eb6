#pragma once

// The test that keeps a traced edge contour as part of a page outline: long enough along its own
// path and in at least one direction of its bounding box. Shared by the page-outline and the
// cut-line searches, which draw the contours that pass it into their outline masks.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

// True when the open arc length of contour (the sum of its segments, the last one not closed) is
// at least minExtent pixels and its bounding box is at least minExtent wide or high.
bool IsLongContour(const std::vector<cv::Point>& contour, double minExtent);

}  // namespace algorithm
