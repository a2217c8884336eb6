// Noise below the main body.

#include "denoise/detail/CRegionFooterDenoise.h"

#include <algorithm>

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

constexpr float kLooseIsolation = 0.6f;
constexpr float kOcrConfidence = 40.0f;
constexpr float kSureOcrConfidence = 70.0f;

}  // namespace

bool CRegionFooterDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    // Unlike the edge rules, even small blobs need usable images and a box with area here.
    if (!Usable(context, R)) return false;
    const int t = sizeClass;
    switch (contentRelation) {
        case kInsideContent:
        case kAcrossContent:
            return JudgeAgainstContent(context, R, reference, n, t, deferred);
        case kBesideContent:
            if (t == kSmallBlob) return true;
            // A blob beside a block that is not isolated at 0.6 gets a second look.
            if (!RegionIsolated(context, R, n, kLooseIsolation)) return Defer();
            return !ReadsAsText(context, R);
        case kAwayFromContent: {
            const bool pageNumber =
                IsAtPageNumPosition(R, cv::Point2d(centroid), context.binary.cols, context.binary.rows);
            // A small blob outside the page-number spot is noise without any test.
            if (t == kSmallBlob && !pageNumber) return true;
            // Others must hold 0.6 of the ink within their longest side on every side, or they are
            // deferred.
            if (!IsolatedWithin(context, R, n, std::max(R.width, R.height), kLooseIsolation)) return Defer();
            if (t == kSmallBlob) return true;
            // At the page-number spot, loose OCR at confidence 40 with thin strokes spares it;
            // elsewhere only a read at confidence 70 does.
            if (pageNumber) return !IsTextContent(context.grey, R, true, true, kOcrConfidence);
            return !IsTextContent(context.grey, R, true, false, kSureOcrConfidence);
        }
        default:
            return false;
    }
}

}  // namespace algorithm
