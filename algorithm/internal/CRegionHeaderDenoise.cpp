// Noise above the main body.

#include "internal/CRegionHeaderDenoise.h"

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

// Ink share handed to both isolation tests below.
constexpr float kIsolation = 0.8f;
// Lowest OCR confidence IsTextContent accepts for relation 3; a reading below 70 counts as no
// text, and so as noise.
constexpr float kSureOcrConfidence = 70.0f;

}  // namespace

bool CRegionHeaderDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    // A block that fails Usable is never called noise.
    if (!Usable(context, R)) return false;
    const int t = sizeClass;
    switch (contentRelation) {
        case 0:
        case 1:
            if (DominatesReference(context, R, n)) {
                if (RegionIsolated(context, R, n, kIsolation)) return true;
                // The block's own ink counted: a header block standing alone.
                if (RegionIsolated(context, reference, 0, kIsolation) && t < 3)
                    return !ReadsAsText(context, R);
            }
            // Reached when the block does not dominate the reference, or when neither isolation
            // test decided.
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        case 2:
            // Size class 1 is noise outright; any other class is noise unless the block reads as
            // text.
            return t == 1 || !ReadsAsText(context, R);
        case 3:
            // The reading is strict only for size class 2, and thin-stroke readings such as 'l' or
            // '|' count as text.
            return t == 1 || !IsTextContent(context.grey, R, t == 2, true, kSureOcrConfidence);
        // Any other relation keeps the block.
        default:
            return false;
    }
}

}  // namespace algorithm
