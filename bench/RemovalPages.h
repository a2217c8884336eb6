#pragma once

// The pages of the removal benchmarks and comparisons (speckles, punch holes, red stamps), drawn
// at any resolution on the reference text page, with the ground truth of what was planted. The
// in-memory benchmark and the file-based comparison draw their pages here, so both time the same
// pixels. Positions and sizes are given for 300 dpi and scale with dpi / 300.

#include <opencv2/core.hpp>

#include <vector>

#include "TestPages.h"

namespace benchpages {

// What the speckle page carries besides its text.
struct PlantedSpecks {
    std::vector<cv::Rect> blots;  // irregular dark blots and filled squares, 60 to 200 px across
    std::vector<cv::Rect> dots;   // small dark dots, 2 to 6 px across
};

// The grey reference page (skewed text) with blots in the bottom margin and dots scattered in
// the margins.
cv::Mat DrawSpecklePage(int dpi, PlantedSpecks* truth = nullptr);

// The grey reference page with three punch holes (radius 38 px at 300 dpi) in the left margin.
cv::Mat DrawHolePage(int dpi, std::vector<testpages::Disc>* holes = nullptr);

// A blank page of grey paper (level 235) with Gaussian scanner noise (standard deviation 6
// levels), optionally with the three punch holes (level 20 before the noise).
cv::Mat DrawNoisyBlankPage(int dpi, bool withHoles, std::vector<testpages::Disc>* holes = nullptr);

// Where the stamp page's stamp is.
struct StampedRegion {
    cv::Rect region;    // 600 x 600 px at 300 dpi around the stamp: the region handed to the remover
    cv::Rect stampBox;  // bounding box of the stamp's pixels
};

// The region around the stamp page's stamp at dpi (no drawing needed).
cv::Rect StampRegion(int dpi);

// The resolution of a page drawn here, from its long side (3508 px at 300 dpi).
int DpiOfPage(const cv::Mat& page);

// The reference page in colour (BGR) with a red round stamp (ring and a word inside) printed
// over its text: the stamp multiplies the page like ink, so text under it stays black.
cv::Mat DrawStampPage(int dpi, StampedRegion* truth = nullptr);

}  // namespace benchpages
