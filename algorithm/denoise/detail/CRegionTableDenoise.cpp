// Noise inside a table.

#include "denoise/detail/CRegionTableDenoise.h"

#include <algorithm>
#include <cstdlib>

#include "internal/ContentTests.h"

namespace algorithm {

namespace {

// Isolation shares for RegionIsolated and IsolatedWithin: 0.8 in general, 0.6 for a small blob to
// count as noise at once, 0.5 inside a small cell.
constexpr float kIsolation = 0.8f;
constexpr float kLooseIsolation = 0.6f;
constexpr float kCellIsolation = 0.5f;
constexpr float kOcrConfidence = 40.0f;
constexpr float kSureOcrConfidence = 70.0f;
constexpr int kCentreColumn = 5;                          // pixels from the cell's centre line
constexpr int kCentreSquare = 9;                          // pixels from the cell's centre in both directions
constexpr float kMaxAspect = 6.0f, kMinAspect = 0.15f;    // height / width of a blob in a cell
constexpr float kMaxCellShare = 0.3f;                     // side share of the cell
constexpr float kSlimAspect = 3.0f, kFlatAspect = 0.33f;  // shapes whose inked lines are checked
// Slim or flat blobs need at least this many inked rows and inked columns, or they are kept.
constexpr int kMinInkedLines = 4;

}  // namespace

void CRegionTableDenoise::SetTableRelation(int relation) { tableRelation = relation; }

bool CRegionTableDenoise::IsNoise(const RegionContext& context, const cv::Rect& R, int n) {
    if (!Usable(context, R)) return false;
    const int t = sizeClass;
    // Content relations inside and beside take precedence over the table relation.
    if (contentRelation == kInsideContent || contentRelation == kBesideContent)
        return JudgeAgainstContent(context, R, reference, n, t, deferred);
    if (tableRelation == kInsideSmallCell) return JudgeInCell(context, R, reference, n, centroid, t);
    // Any relation other than inside the table or a small cell is kept.
    if (tableRelation != kInsideTable) return false;
    if (t == kSmallBlob && RegionIsolated(context, R, n, kLooseIsolation)) return true;
    if (!RegionIsolated(context, R, n, kIsolation)) return Defer();
    if (t == kLargeBlob && IsNonCharacterShape(context.ink, R, n, scale)) return true;
    if (!IsTextContent(context.grey, R, false, true, kOcrConfidence)) return true;
    // m is the longer side: a 20 x 8 blob isolated within 60 pixels is noise; within only 40 it is
    // noise unless it reads as text at confidence 70.
    const int m = std::max(R.width, R.height);
    if (IsolatedWithin(context, R, n, 3 * m, kIsolation)) return true;
    if (IsolatedWithin(context, R, n, 2 * m, kIsolation))
        return !IsTextContent(context.grey, R, false, false, kSureOcrConfidence);
    return false;
}

bool CRegionTableDenoise::JudgeInCell(const RegionContext& context, const cv::Rect& R, const cv::Rect& Q,
                                      int n, const cv::Point& P, int t) const {
    if (context.binary.empty() || R.width <= 0 || R.height <= 0 || Q.width <= 0 || Q.height <= 0)
        return false;
    // Distance of P from the cell centre: a cell at x = 100, width 60 has centre 130, so P.x = 133
    // gives dx = 3 and the blob is kept.
    const int dx = std::abs(P.x - Q.width / 2 - Q.x);
    const int dy = std::abs(P.y - Q.height / 2 - Q.y);
    if (dx <= kCentreColumn || dy <= kCentreColumn || (dx <= kCentreSquare && dy <= kCentreSquare))
        return false;
    // Height over width: a 2 x 10 (w x h) blob gives 5, inside the aspect range but above 3, so
    // its inked lines are checked.
    const float a = static_cast<float>(R.height) / R.width;
    if (a > kMaxAspect || a < kMinAspect || static_cast<float>(R.width) / Q.width > kMaxCellShare ||
        static_cast<float>(R.height) / Q.height > kMaxCellShare)
        return false;
    if (a > kSlimAspect || a < kFlatAspect) {
        int rowsInk = 0, colsInk = 0;
        CountInkedLines(context.binary, R, rowsInk, colsInk);
        if (rowsInk < kMinInkedLines || colsInk < kMinInkedLines) return false;
        // The inked-row to inked-column ratio must fall in the same range as the box's aspect.
        const double ratio = static_cast<double>(rowsInk) / colsInk;
        if (ratio > kMaxAspect || ratio < kMinAspect) return false;
    }
    if (!RegionIsolated(context, R, n, kCellIsolation)) return false;
    if (t == kLargeBlob && !IsolatedWithin(context, R, n, std::max(R.width, R.height), kIsolation))
        return false;
    // The OCR of a blob in a cell reads the binary page.
    return (t == kSmallBlob || IsNonCharacterShape(context.ink, R, n, scale)) &&
           !IsTextContent(context.binary, R, false, false, kOcrConfidence);
}

}  // namespace algorithm
