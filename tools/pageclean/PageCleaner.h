#pragma once

// Edits a page as a host of the library would: the algorithms only report, the host erases.
// Red stamps are erased by the library's stamp eraser; black borders, margin marks, specks and
// layout-aware noise are filled white; punch holes are filled with the paper's colour; the page is turned by
// its measured skew; a double-page scan is cut in two.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "PageFindings.h"

namespace pageclean {

struct CleanOptions {
    bool deskew = false;
    bool borders = false;
    bool holes = false;
    bool specks = false;
    bool marks = false;
    bool split = false;
    bool stamps = false;
    bool noise = false;  // the layout-aware noise finder (document pages)

    bool Any() const { return deskew || borders || holes || specks || marks || split || stamps || noise; }
};

struct CleanedPart {
    cv::Mat image;
    std::string suffix;  // "" for the whole page, "-left"/"-right" for the halves of a split
};

// Skew below this is left alone: turning a page resamples it, which costs sharpness for nothing.
constexpr double kSmallestSkewDegrees = 0.05;

// Runs the detectors the options need, appends their results to record.detectors, and returns
// the edited page (or its two halves).
std::vector<CleanedPart> CleanPage(const cv::Mat& page, const CleanOptions& options, PageRecord& record);

// The paper's colour: the most frequent level of each channel.
cv::Scalar PaperColour(const cv::Mat& page);

}  // namespace pageclean
