// Noise beside the main body, in the side margins.

#include "internal/CRegionEdgeDenoise.h"

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

// Isolation threshold shared by every RegionIsolated call below, for the region and for reference
// alike.
constexpr float kIsolation = 0.8f;

}  // namespace

// Size class 1 is decided first. Then contentRelation picks the rule: cases 0 to 2 return false
// for a region that is not Usable, case 3 always returns true, and any other value returns false.
bool CRegionEdgeDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    const int t = sizeClass;
    // Small blobs in the side margins are noise whatever surrounds them.
    if (t == 1) return true;
    switch (contentRelation) {
        case 0: {
            if (!Usable(context, R)) return false;
            const bool dominant = DominatesReference(context, R, n);
            const bool isolated = RegionIsolated(context, R, n, kIsolation);
            // Dominant and isolated: size classes up to 2 are noise outright, larger ones only
            // when they do not read as text.
            if (dominant && isolated) return t <= 2 || !ReadsAsText(context, R);
            if (dominant) {
                // Dominant but not isolated: if reference is itself isolated, the text test
                // decides; otherwise the comparison with the content does.
                if (RegionIsolated(context, reference, 0, kIsolation)) return !ReadsAsText(context, R);
                return JudgeAgainstContent(context, R, reference, n, t, deferred);
            }
            if (isolated) return !ReadsAsText(context, R);
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        }
        case 1:
        case 2:
            if (!Usable(context, R)) return false;
            return !ReadsAsText(context, R);
        case 3:
            return true;
        default:
            return false;
    }
}

}  // namespace algorithm
