#pragma once

// A second, independent estimate of a page's skew, to confirm the library's before a page is
// turned: the angle at which the letters of the text lines (from the protection map) project
// into the sharpest row profile. Turning resamples the page, so it is done only when both
// estimates agree that the page is skewed.

#include <opencv2/core.hpp>

#include <optional>
#include <string>

#include "ProtectionMap.h"

namespace pageclean {

// Skew in degrees, same sign convention as the library (a text line descending to the right is
// positive), of the text in columns [columns.start, columns.end) of the map's page, searched
// within +-limitDegrees. None when the columns hold too few letters.
std::optional<double> ProjectionSkew(const ProtectionMap& map, const cv::Range& columns, double limitDegrees);

// Empty when the page should be turned by measured degrees; otherwise why not. check: the second
// estimate (none when it could not be made).
std::string JudgeTurn(double measured, const std::optional<double>& check);

}  // namespace pageclean
