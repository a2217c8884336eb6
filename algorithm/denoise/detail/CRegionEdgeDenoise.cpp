// Noise beside the main body, in the side margins.

#include "denoise/detail/CRegionEdgeDenoise.h"

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

constexpr float kIsolation = 0.8f;

}  // namespace

bool CRegionEdgeDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    const int t = sizeClass;
    // Small blobs in the side margins are noise whatever surrounds them.
    if (t == kSmallBlob) return true;
    // Small blobs already left above, so every branch below judges medium or larger blobs, even
    // those in the away case.
    switch (contentRelation) {
        case kInsideContent: {
            if (!Usable(context, R)) return false;
            const bool dominant = DominatesReference(context, R, n);
            const bool isolated = RegionIsolated(context, R, n, kIsolation);
            // Dominant and isolated: a medium blob is noise at once, while a large one is noise
            // only if OCR does not read it.
            if (dominant && isolated) return t <= kMediumBlob || !ReadsAsText(context, R);
            if (dominant) {
                // Dominant but not isolated: if the reference block itself stands alone, OCR
                // decides; otherwise the shared rule decides and may defer.
                if (RegionIsolated(context, reference, 0, kIsolation)) return !ReadsAsText(context, R);
                return JudgeAgainstContent(context, R, reference, n, t, deferred);
            }
            if (isolated) return !ReadsAsText(context, R);
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        }
        // A blob across or beside a block is noise unless OCR reads it as text, with no isolation
        // test.
        case kAcrossContent:
        case kBesideContent:
            if (!Usable(context, R)) return false;
            return !ReadsAsText(context, R);
        // Away from every block it is noise without looking at the images.
        case kAwayFromContent:
            return true;
        default:
            return false;
    }
}

}  // namespace algorithm
