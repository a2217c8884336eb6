#pragma once

// The dark scanner bed around a sheet. The library's outline finder names four corners; they are
// taken for the sheet only when the outline is confident: a convex quadrilateral that covers a
// fair share of the image but not all of it, with dark bed outside (much darker than the sheet's
// paper) and no text or picture outside.

#include <opencv2/core.hpp>

#include <string>

#include "PageFindings.h"
#include "ProtectionMap.h"

namespace pageclean {

// Empty when the outline is a confident sheet; otherwise why it is not. outside: 255 outside the
// sheet (one channel, page's size), set when the outline is taken.
std::string JudgeBed(const cv::Mat& page, const ProtectionMap& map, const DetectorResult& outline,
                     cv::Mat& outside);

}  // namespace pageclean
