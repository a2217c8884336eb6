#pragma once

// Row and column ink profiles of a grey page, as the vertical-text test reads them: the page is
// binarised at its Otsu threshold (ink = samples at or below it) and each row's and column's
// mean of the 0/255 ink image is compared with a limit. OpenCV's route writes the whole ink
// image and reduces it twice; here one pass counts the ink of every row and column, and the
// means are formed from the counts by the same single-precision scaling cv::reduce applies to
// its sums, so the masks are the same to the last entry.

#include <opencv2/core.hpp>

namespace algorithm {

// For an 8-bit one-channel grey image (regions of interest included): rowMask (rows x 1) and
// columnMask (1 x cols), CV_8U, 255 where the mean of the row (column) of
// threshold(grey, THRESH_BINARY_INV | THRESH_OTSU) is above limit, else 0; the masks of
// cv::reduce(..., REDUCE_AVG, CV_32F) compared with cv::compare(CMP_GT). Both empty for an
// empty or other image.
void InkProfileMasks(const cv::Mat& grey, float limit, cv::Mat& rowMask, cv::Mat& columnMask);

}  // namespace algorithm
