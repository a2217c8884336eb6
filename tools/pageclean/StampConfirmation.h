#pragma once

// The stamp detector's word on a page's stamps. Red ink is erased as a stamp only where the
// detector saw one; where no stamp network is installed (or it could not run) there is no word,
// and the red ink is judged by its own shape alone.

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace pageclean {

// Regions (page pixels) where stamps were seen, or nothing when the page could not be asked.
using StampRegions = std::optional<std::vector<cv::Rect>>;
using StampFinder = std::function<StampRegions(const cv::Mat& page)>;

// Asks the library's stamp detector (the network beside the program).
StampRegions DetectedStamps(const cv::Mat& page);

}  // namespace pageclean
