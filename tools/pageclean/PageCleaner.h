#pragma once

// Edits a page as a host of the library would: the algorithms only report, the host decides. Every
// finding passes the content guard first (text, pictures, rulings and page numbers are never
// erased; each kind has its own plausibility rules); what passes is filled with the paper's colour
// around it. Red stamps are erased by the library's stamp eraser where the red ink has a stamp's
// shape and the stamp detector saw a stamp (where a stamp network is installed); the dark scanner bed outside
// a confident page outline is filled (or cropped away); the page is turned only when a second estimate
// confirms its skew; a double-page scan is cut in two.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "PageFindings.h"
#include "StampConfirmation.h"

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
    bool crop = false;   // cut the page to the sheet when a confident outline shows a scanner bed
    // Where the stamp eraser may work; unset: the library's stamp detector decides.
    StampFinder stampFinder;

    bool Any() const {
        return deskew || borders || holes || specks || marks || split || stamps || noise || crop;
    }
};

struct CleanedPart {
    cv::Mat image;
    std::string suffix;  // "" for the whole page, "-left"/"-right" for the halves of a split
};

// Skew below this is left alone: turning a page resamples it, which costs sharpness for nothing.
constexpr double kSmallestSkewDegrees = 0.05;

// Share of the content's ink erased above which a page is listed for review.
constexpr double kReviewErasedContentShare = 0.02;
// More border regions than this on one page is not a plausible answer of the border finder.
constexpr size_t kMostPlausibleBorderRegions = 50;

// Runs the detectors the options need, appends their results (with what the guard erased and
// kept) to record.detectors, sets the review fields of record, and returns the edited page (or
// its two halves). erased, when given, receives the mask (input size, 255) of the pixels changed
// before the page was turned, cropped or cut.
std::vector<CleanedPart> CleanPage(const cv::Mat& page, const CleanOptions& options, PageRecord& record,
                                   cv::Mat* erased = nullptr);

// The paper's colour: the most frequent level of each channel.
cv::Scalar PaperColour(const cv::Mat& page);

}  // namespace pageclean
