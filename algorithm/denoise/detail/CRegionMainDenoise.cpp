// Noise inside the main body (or anywhere on a page whose body is unknown).

#include "denoise/detail/CRegionMainDenoise.h"

#include <algorithm>

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

constexpr float kIsolation = 0.8f;
constexpr float kOcrConfidence = 40.0f;
constexpr float kMinPlainAspect = 2.0f;  // width / height outside [2, 6] needs the wide margin
constexpr float kMaxPlainAspect = 6.0f;
constexpr float kThinStrokeRows = 10.0f;  // x k: fewer inked rows ...
constexpr float kLongStrokeCols = 30.0f;  // x k: ... over more inked columns is a long thin stroke

}  // namespace

bool CRegionMainDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    if (!Usable(context, R)) return false;
    const int t = sizeClass;
    if (t == kLargeBlob && !RegionIsolated(context, R, n, kIsolation)) return false;
    switch (contentRelation) {
        case kInsideContent:
        case kAcrossContent:
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        case kBesideContent:
            return JudgeBesideContent(context, R, reference, n, t, deferred);
        case kAwayFromContent:
            if (t == kSmallBlob) return true;
            if (!RegionIsolated(context, R, n, kIsolation)) return Defer();
            if (NeedsWideMargin(context.binary, R) && !IsolatedWithin(context, R, n, R.width, kIsolation))
                return false;
            return !IsTextContent(context.grey, R, t != kLargeBlob, true, kOcrConfidence);
        default:
            return false;
    }
}

bool CRegionMainDenoise::NeedsWideMargin(const cv::Mat& binary, const cv::Rect& R) const {
    if (binary.empty() || R.width <= 0 || R.height <= 0) return false;
    const float a = static_cast<float>(R.width) / R.height;
    if (a < kMinPlainAspect || a > kMaxPlainAspect) return true;
    int rowsInk = 0, colsInk = 0;
    CountInkedLines(binary, R, rowsInk, colsInk);
    return rowsInk < kThinStrokeRows * scale && colsInk > kLongStrokeCols * scale;
}

}  // namespace algorithm
