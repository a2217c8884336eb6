#pragma once

// Grey-level constants and the grey-level histogram shared by the algorithms.

#include <opencv2/core.hpp>

namespace algorithm {

// Number of grey levels of an 8-bit sample, and so the number of histogram bins over [0, 256).
constexpr int kGreyLevels = 256;

// The cleaning algorithms' paper-white level: a grey sample above it is paper. Scanned paper
// reads brighter; ink, scanner borders, marks and stamps read darker.
constexpr int kPaperWhiteLevel = 220;

// Histogram of channel 0: kGreyLevels bins of unit width over [0, 256), single-precision counts,
// as a 256 x 1 CV_32F matrix. Samples outside the range are not counted.
cv::Mat GreyHistogram(const cv::Mat& image);

}  // namespace algorithm
