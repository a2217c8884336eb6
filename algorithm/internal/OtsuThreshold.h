#pragma once

// Otsu's threshold of an 8-bit grey image, computed exactly as cv::threshold does with THRESH_OTSU
// (same histogram, same double-precision between-class variance, same tie rule), but with a
// histogram that is cheap on scanned pages: runs of identical samples (the paper) are counted a
// whole vector at a time instead of one increment per pixel into the same bin.

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>

namespace algorithm {

// Number of grey levels of an 8-bit sample.
constexpr int kOtsuGreyLevels = 256;

using GreyLevelCounts = std::array<int64_t, kOtsuGreyLevels>;

// Number of samples of each grey level in an 8-bit one-channel image (any step, ROIs included).
// Zero counts for an empty image.
inline GreyLevelCounts CountGreyLevels(const cv::Mat& grey) {
    CV_Assert(grey.empty() || grey.type() == CV_8UC1);
    // Four interleaved partial histograms: consecutive samples of the same level then increment
    // different counters, which breaks the store-to-load chain of a single counter.
    constexpr int kPartials = 4;
    int64_t partial[kPartials][kOtsuGreyLevels] = {};
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        int x = 0;
#if CV_SIMD
        // Consecutive uniform blocks of one level are summed in a register and added to the
        // histogram when the level changes (or the row ends).
        constexpr int kLanes = cv::v_uint8::nlanes;
        int64_t run = 0;
        uchar runLevel = 0;
        for (; x + kLanes <= grey.cols; x += kLanes) {
            const uchar level = row[x];
            if (cv::v_check_all(cv::vx_load(row + x) == cv::vx_setall_u8(level))) {
                if (level != runLevel) {
                    partial[0][runLevel] += run;
                    run = 0;
                    runLevel = level;
                }
                run += kLanes;
                continue;
            }
            for (int k = 0; k < kLanes; k += kPartials) {
                ++partial[0][row[x + k]];
                ++partial[1][row[x + k + 1]];
                ++partial[2][row[x + k + 2]];
                ++partial[3][row[x + k + 3]];
            }
        }
        partial[0][runLevel] += run;
#endif
        for (; x < grey.cols; ++x) ++partial[0][row[x]];
    }
    GreyLevelCounts counts{};
    for (int level = 0; level < kOtsuGreyLevels; ++level) {
        counts[level] = partial[0][level] + partial[1][level] + partial[2][level] + partial[3][level];
    }
    return counts;
}

// Otsu's threshold of a grey-level histogram: the level t in [0, 255) that maximises the
// between-class variance of the classes [0, t] and (t, 255], the first such level on equal
// variances, 0 when no split has two classes of weight (e.g. a single grey level). Double
// precision, with the class-weight guard of FLT_EPSILON, in the order of operations of
// cv::threshold so that the result is the same level.
inline int OtsuThresholdOfCounts(const GreyLevelCounts& counts) {
    int64_t total = 0;
    for (int64_t count : counts) total += count;
    if (total == 0) return 0;

    const double scale = 1.0 / static_cast<double>(total);
    double mu = 0.0;
    for (int level = 0; level < kOtsuGreyLevels; ++level) mu += level * static_cast<double>(counts[level]);
    mu *= scale;

    double mu1 = 0.0;
    double q1 = 0.0;
    double maxSigma = 0.0;
    int best = 0;
    for (int level = 0; level < kOtsuGreyLevels; ++level) {
        const double p = static_cast<double>(counts[level]) * scale;
        mu1 *= q1;
        q1 += p;
        const double q2 = 1.0 - q1;
        if (std::min(q1, q2) < FLT_EPSILON || std::max(q1, q2) > 1.0 - FLT_EPSILON) continue;
        mu1 = (mu1 + level * p) / q1;
        const double mu2 = (mu - q1 * mu1) / q2;
        const double sigma = q1 * q2 * (mu2 - mu1) * (mu2 - mu1);
        if (sigma > maxSigma) {
            maxSigma = sigma;
            best = level;
        }
    }
    return best;
}

// Otsu's threshold of an 8-bit one-channel image: the value cv::threshold returns with
// THRESH_OTSU. Samples above it are the bright class. 0 for an empty image.
inline int OtsuThreshold(const cv::Mat& grey) { return OtsuThresholdOfCounts(CountGreyLevels(grey)); }

}  // namespace algorithm
