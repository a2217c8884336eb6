#pragma once

// Runs detectors on a page: each timed on its own, errors raised inside an algorithm caught and
// kept with that detector's result, so one detector's failure never hides the others' findings.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "PageDetector.h"
#include "PageFindings.h"

namespace pageclean {

DetectorResult RunDetector(const PageDetector& detector, const cv::Mat& page);

// Runs the named detectors (all when names is empty) in catalogue order.
std::vector<DetectorResult> AnalysePage(const cv::Mat& page, const std::vector<std::string>& names = {});

}  // namespace pageclean
