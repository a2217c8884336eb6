#pragma once

// Where a colour page may carry a red stamp: the boxes of red ink, grown a little and merged,
// for the stamp eraser of the library, which needs the host to name a region. Grey pages have
// none.

#include <opencv2/core.hpp>

#include <vector>

namespace pageclean {

// Boxes inside the page that end before its last column and row (as the eraser requires),
// largest first. Red ink: red channel above 100 and at least 50 above both green and blue.
// Groups of fewer than ~300 red pixels at 300 dpi (scaled with the page) are ignored.
std::vector<cv::Rect> FindRedRegions(const cv::Mat& page);

}  // namespace pageclean
