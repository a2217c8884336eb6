// Noise above the main body.

#include "denoise/detail/CRegionHeaderDenoise.h"

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

// Share for RegionIsolated, used for the blob with count n and for the reference block with count
// 0.
constexpr float kIsolation = 0.8f;
// Confidence handed to IsTextContent for blobs away from the content.
constexpr float kSureOcrConfidence = 70.0f;

}  // namespace

// Unusable regions are never noise; an unlisted contentRelation is kept too.
bool CRegionHeaderDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    if (!Usable(context, R)) return false;
    const int t = sizeClass;
    switch (contentRelation) {
        case kInsideContent:
        case kAcrossContent:
            if (DominatesReference(context, R, n)) {
                if (RegionIsolated(context, R, n, kIsolation)) return true;
                // The block's own ink counted: a header block standing alone.
                if (RegionIsolated(context, reference, 0, kIsolation) && t < kLargeBlob)
                    return !ReadsAsText(context, R);
            }
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        case kBesideContent:
            // Beside the content small blobs are always noise, larger ones only when they do not
            // read as text.
            return t == kSmallBlob || !ReadsAsText(context, R);
        case kAwayFromContent:
            return t == kSmallBlob ||
                   !IsTextContent(context.grey, R, t == kMediumBlob, true, kSureOcrConfidence);
        default:
            return false;
    }
}

}  // namespace algorithm
