#pragma once

// Otsu's threshold of an 8-bit grey image, computed exactly as cv::threshold does with THRESH_OTSU
// (same histogram, same double-precision between-class variance, same tie rule), but with a
// histogram that is cheap on scanned pages: runs of identical samples (the paper) are counted a
// whole vector at a time instead of one increment per pixel into the same bin.

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>

#include "internal/GreyLevels.h"

namespace algorithm {

using GreyLevelCounts = std::array<int64_t, kGreyLevels>;

// Number of samples of each grey level in an 8-bit one-channel image (any step, ROIs included).
// Zero counts for an empty image.
GreyLevelCounts CountGreyLevels(const cv::Mat& grey);

// Otsu's threshold of a grey-level histogram: the level t in [0, 255) that maximises the
// between-class variance of the classes [0, t] and (t, 255], the first such level on equal
// variances, 0 when no split has two classes of weight (e.g. a single grey level). Double
// precision, with the class-weight guard of FLT_EPSILON, in the order of operations of
// cv::threshold so that the result is the same level.
int OtsuThresholdOfCounts(const GreyLevelCounts& counts);

// Otsu's threshold of an 8-bit one-channel image: the value cv::threshold returns with
// THRESH_OTSU. Samples above it are the bright class. 0 for an empty image.
int OtsuThreshold(const cv::Mat& grey);

}  // namespace algorithm
