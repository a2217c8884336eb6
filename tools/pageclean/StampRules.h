#pragma once

// When red ink is a stamp. The page's red ink gathers into clusters (RedRegions); a cluster is
// taken for a stamp only when it has a stamp's shape at the page's own scale: a bounded, compact
// cluster of thin strokes (a ring with its text, a framed box), several text heights across, in
// one hue. Red print (rubrics, red titles, red initials), colour pictures, maps and charts fail.

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

#include "ProtectionMap.h"

namespace pageclean {

// Empty when the red ink of cluster (a region of the BGR page) is a stamp; otherwise why it is
// not. confirmed: the regions of the library's stamp detector, when it ran; a stamp must meet one.
std::string JudgeStamp(const cv::Mat& page, const ProtectionMap& map, const cv::Rect& cluster,
                       const std::optional<std::vector<cv::Rect>>& confirmed);

// The pixels of the stamp in region (one channel, region's size): what the library's eraser
// removes there, less any pixel that is not red ink (black text under the stamp, toned paper).
// region is narrowed to the stamp as the eraser reports it. Empty when the eraser finds none.
// page: BGR; the eraser takes it by non-const reference but does not change it.
cv::Mat StampInk(cv::Mat& page, cv::Rect& region);

}  // namespace pageclean
