/*
 * Builds a grey-level histogram, then scans it for Otsu's threshold; OtsuThreshold chains the two
 * steps. The histogram adds uniform vector blocks as whole runs and spreads other samples over
 * four interleaved partial histograms, which are summed at the end.
 */
#include "internal/OtsuThreshold.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cfloat>

namespace algorithm {

GreyLevelCounts CountGreyLevels(const cv::Mat& grey) {
    // An empty image passes the assertion and has no rows, so every count stays zero.
    CV_Assert(grey.empty() || grey.type() == CV_8UC1);
    // Four interleaved partial histograms: consecutive samples of the same level then increment
    // different counters, which breaks the store-to-load chain of a single counter.
    constexpr int kPartials = 4;
    int64_t partial[kPartials][kGreyLevels] = {};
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
            // A block is uniform when every lane equals its first sample; it then adds kLanes to
            // the current run without touching the histogram.
            if (cv::v_check_all(cv::vx_load(row + x) == cv::vx_setall_u8(level))) {
                if (level != runLevel) {
                    // The run is flushed only when the level changes. The initial run of level 0
                    // is empty, so flushing it adds nothing.
                    partial[0][runLevel] += run;
                    run = 0;
                    runLevel = level;
                }
                run += kLanes;
                continue;
            }
            // kLanes is a multiple of four, so the four-way unrolled loop covers the block
            // exactly.
            for (int k = 0; k < kLanes; k += kPartials) {
                ++partial[0][row[x + k]];
                ++partial[1][row[x + k + 1]];
                ++partial[2][row[x + k + 2]];
                ++partial[3][row[x + k + 3]];
            }
        }
        // Flushes the last run of the row before the scalar loop counts the columns left over
        // after the last full vector.
        partial[0][runLevel] += run;
#endif
        for (; x < grey.cols; ++x) ++partial[0][row[x]];
    }
    GreyLevelCounts counts{};
    for (int level = 0; level < kGreyLevels; ++level) {
        counts[level] = partial[0][level] + partial[1][level] + partial[2][level] + partial[3][level];
    }
    return counts;
}

int OtsuThresholdOfCounts(const GreyLevelCounts& counts) {
    int64_t total = 0;
    for (int64_t count : counts) total += count;
    // Returning here avoids dividing by a zero total.
    if (total == 0) return 0;

    const double scale = 1.0 / static_cast<double>(total);
    double mu = 0.0;
    for (int level = 0; level < kGreyLevels; ++level) mu += level * static_cast<double>(counts[level]);
    mu *= scale;

    double mu1 = 0.0;
    double q1 = 0.0;
    double maxSigma = 0.0;
    int best = 0;
    for (int level = 0; level < kGreyLevels; ++level) {
        const double p = static_cast<double>(counts[level]) * scale;
        // mu1 holds the class-1 mean up to the previous level; multiplying by the old weight turns
        // it back into a sum, to which the new level is added before dividing by the new weight.
        mu1 *= q1;
        q1 += p;
        const double q2 = 1.0 - q1;
        // Skips splits where a class has almost no weight. With a single grey level, q1 jumps from
        // 0 to 1, every level is skipped and 0 is returned.
        if (std::min(q1, q2) < FLT_EPSILON || std::max(q1, q2) > 1.0 - FLT_EPSILON) continue;
        mu1 = (mu1 + level * p) / q1;
        const double mu2 = (mu - q1 * mu1) / q2;
        const double sigma = q1 * q2 * (mu2 - mu1) * (mu2 - mu1);
        // The strict comparison keeps the first level when variances are equal.
        if (sigma > maxSigma) {
            maxSigma = sigma;
            best = level;
        }
    }
    return best;
}

int OtsuThreshold(const cv::Mat& grey) { return OtsuThresholdOfCounts(CountGreyLevels(grey)); }

}  // namespace algorithm
