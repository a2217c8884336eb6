#pragma once

// Grouping of dark samples along rows: a sample joins the group of a dark sample of its own row
// when it lies closer than a given distance to it along that row.
//
// The plain route is a Euclidean distance transform of each single row of the paper mask (dark
// samples 0) followed by "distance < gap". Along one row the Euclidean distance to the nearest
// dark sample is the integer |dx|, so "distance < gap" is "a dark sample within gap - 1 columns"
// and the group mask is the horizontal dilation of the dark mask by a window of 2 x (gap - 1) + 1
// samples. The dilation runs row by row through HorizontalDilation, which thresholds and dilates
// in one pass; the tests hold it bit-identical to the distance-transform route.

#include <opencv2/core.hpp>

namespace algorithm {

// Highest 8-bit grey level that counts as dark for a paper threshold: cv::threshold with
// THRESH_BINARY on 8-bit samples calls a sample paper when it is above floor(threshold). -1 when
// no level is dark (threshold below 0), 255 when every level is (threshold 255 or above).
int DarkLevelBelowPaperThreshold(double paperThreshold);

// Group mask of an 8-bit one-channel grey image (same size, CV_8UC1): 255 where a dark sample
// (grey <= darkLevel) of the same row lies fewer than rowGap columns away (dark samples
// themselves included), 0 elsewhere. All 0 for rowGap <= 0 or darkLevel < 0.
void GroupDarkAlongRows(const cv::Mat& grey, int darkLevel, int rowGap, cv::Mat& group);

}  // namespace algorithm
