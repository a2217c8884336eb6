#pragma once

// Draws what the detectors found onto a reduced copy of the page, each kind in its own colour,
// with a legend in a panel beside it, so that a person sees at a glance what was found.

#include <opencv2/core.hpp>

#include "PageFindings.h"

namespace pageclean {

// Long side of annotated pictures, pixels (pages smaller than this keep their size).
constexpr int kAnnotatedLongSide = 1600;

cv::Mat Annotate(const cv::Mat& page, const PageRecord& record, int longSide = kAnnotatedLongSide);

// A copy whose long side is at most longSide pixels (area averaging).
cv::Mat Reduce(const cv::Mat& image, int longSide);

}  // namespace pageclean
