// The priming of region denoisers and the two rules they share.

#include "denoise/detail/CRegionDenoiseBase.h"

#include <algorithm>

#include "internal/ContentTests.h"
#include "internal/ImageChecks.h"

namespace algorithm {

namespace {

constexpr float kOcrConfidence = 40.0f;
constexpr float kDominance = 0.2f;          // share of the reference's ink that makes a blob dominant
constexpr float kIsolation = 0.8f;          // share of the neighbourhood's ink that is the blob's own
constexpr float kBorderBand = 0.1f;         // outer band of the page, share of each side
// Example: against a 1000 x 500 block, a 40 x 40 blob has shares 0.04 and 0.08 and so passes the
// first tiny test; its area share 0.0032 alone would not.
constexpr double kTinyShare = 0.05;         // width or height share of the reference block ...
constexpr double kSmallShare = 0.1;         // ... paired with the other side's share
constexpr double kTinyArea = 0.0025;        // area share of the reference block
constexpr double kThinShare = 0.02;         // a side share of a sliver against its block
constexpr double kSliverArea = 0.005;       // area share of a sliver
constexpr double kSmallAgainstBlock = 0.2;  // both side shares of a medium or large sliver

}  // namespace

CRegionDenoiseBase::~CRegionDenoiseBase() = default;

// The deferral flag is lowered only here, so the region must be set first for each blob, or a
// deferral from the previous blob would carry over.
void CRegionDenoiseBase::SetRegion(const cv::Rect& band) {
    region = band;
    deferred = false;
}
void CRegionDenoiseBase::SetSizeClass(int t) { sizeClass = t; }
void CRegionDenoiseBase::SetContentRelation(int c) { contentRelation = c; }
void CRegionDenoiseBase::SetCentroid(const cv::Point& P) { centroid = P; }
void CRegionDenoiseBase::SetReference(const cv::Rect& Q) { reference = Q; }
void CRegionDenoiseBase::SetScale(float k) { scale = k; }
bool CRegionDenoiseBase::IsDeferred() const { return deferred; }

// Answers false so that a rule can end with return Defer().
bool CRegionDenoiseBase::Defer() {
    deferred = true;
    return false;
}

// Both the grey and the binary page are needed, since OCR reads the grey page and the binary one
// sizes the page.
bool CRegionDenoiseBase::Usable(const RegionContext& context, const cv::Rect& R) {
    return !IsEmptyImage(context.grey) && !IsEmptyImage(context.binary) && HasArea(R);
}

bool CRegionDenoiseBase::ReadsAsText(const RegionContext& context, const cv::Rect& R) {
    return IsTextContent(context.grey, R, false, false, kOcrConfidence);
}

bool CRegionDenoiseBase::RegionIsolated(const RegionContext& context, const cv::Rect& R, int n,
                                        float threshold) {
    return IsRegionIsolated(context.ink, R, n, threshold);
}

bool CRegionDenoiseBase::IsolatedWithin(const RegionContext& context, const cv::Rect& R, int n, int extend,
                                        float threshold) {
    return IsInkIsolated(context.ink, R, n, kIsolateVertically | kIsolateHorizontally, extend, extend,
                         threshold);
}

bool CRegionDenoiseBase::DominatesReference(const RegionContext& context, const cv::Rect& R, int n) const {
    return IsDominantInRegion(context.ink, R, reference, n, kDominance);
}

// The box is first clipped to the image. Any non-zero pixel is ink, and each column is marked
// once, so a column inked on several rows counts once. Example: ink at (0,0), (1,0) and (1,2)
// gives rowsInk 2 and colsInk 2.
void CRegionDenoiseBase::CountInkedLines(const cv::Mat& binary, const cv::Rect& R, int& rowsInk,
                                         int& colsInk) {
    rowsInk = 0;
    colsInk = 0;
    const cv::Rect inside = R & cv::Rect(0, 0, binary.cols, binary.rows);
    // A box wholly off the image leaves both counts at zero.
    if (inside.empty()) return;
    std::vector<char> inkedColumn(static_cast<size_t>(inside.width), 0);
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        const uchar* row = binary.ptr<uchar>(y) + inside.x;
        bool inked = false;
        for (int x = 0; x < inside.width; ++x) {
            if (row[x] == 0) continue;
            inked = true;
            inkedColumn[static_cast<size_t>(x)] = 1;
        }
        rowsInk += inked ? 1 : 0;
    }
    colsInk = static_cast<int>(std::count(inkedColumn.begin(), inkedColumn.end(), 1));
}

bool CRegionDenoiseBase::JudgeAgainstContent(const RegionContext& context, const cv::Rect& R,
                                             const cv::Rect& Q, int n, int t, bool& deferredFlag) const {
    // Missing images or a box without area give "not noise" without a deferral.
    if (IsEmptyImage(context.binary) || !HasArea(R) || !HasArea(Q)) return false;
    // First rule: a blob that dominates Q, and is either small or lies in an isolated Q, is noise
    // unless OCR reads it; here even small blobs go through OCR.
    if (IsDominantInRegion(context.ink, R, Q, n, kDominance) &&
        (t == kSmallBlob || RegionIsolated(context, Q, n, kIsolation)))
        return !ReadsAsText(context, R);
    // Q has area after the guard, so these shares never divide by zero.
    const float l = static_cast<float>(R.width) / Q.width;
    const float h = static_cast<float>(R.height) / Q.height;
    const double o = static_cast<double>(R.area()) / Q.area();
    // The longest side sets the reach of the isolation tests: twice it in each direction.
    const int m = std::max(R.width, R.height);
    // An accepted blob is noise when small, or else when OCR does not read it as text; a rejected
    // one raises the deferral flag and is not noise for now.
    const auto verdict = [&](bool accepted) {
        if (accepted) return t == kSmallBlob || !ReadsAsText(context, R);
        deferredFlag = true;
        return false;
    };
    if ((l < kTinyShare && h < kSmallShare) || (l < kSmallShare && h < kTinyShare) || o < kTinyArea) {
        // In the outer tenth of the page, two single-mode tests (modes 1 and 2) must both hold:
        // one reaches twice R's height, the other twice R's width.
        if (IsNearImageBorder(R, context.binary.size(), kBorderBand)) {
            const bool alone = IsInkIsolated(context.ink, R, n, 1, 0, 2 * R.height, kIsolation) &&
                               IsInkIsolated(context.ink, R, n, 2, 2 * R.width, 0, kIsolation);
            return verdict(alone);
        }
        return verdict(IsInkIsolated(context.ink, R, n, 3, 2 * m, 2 * m, kIsolation));
    }
    // Sliver test. Example: 15 x 300 against 1000 x 500 gives l 0.015, h 0.6 and o 0.009, so it
    // misses the tiny test and lands here; a medium blob is then refused, because h is not below
    // 0.2, and is deferred.
    if (l < kThinShare || h < kThinShare || o < kSliverArea) {
        const bool alone = IsInkIsolated(context.ink, R, n, 3, 2 * m, 2 * m, kIsolation) &&
                           (t == kSmallBlob || (l < kSmallAgainstBlock && h < kSmallAgainstBlock));
        return verdict(alone);
    }
    // Blobs larger than both tests are kept without a second look.
    return false;
}

// Q is only checked for area. A blob that is not isolated is deferred; an isolated small blob is
// noise without OCR; larger ones must also have a shape unlike a character and not read as text.
bool CRegionDenoiseBase::JudgeBesideContent(const RegionContext& context, const cv::Rect& R,
                                            const cv::Rect& Q, int n, int t, bool& deferredFlag) const {
    if (IsEmptyImage(context.binary) || !HasArea(R) || !HasArea(Q)) return false;
    const int m = std::max(R.width, R.height);
    if (!IsInkIsolated(context.ink, R, n, 3, 2 * m, 2 * m, kIsolation)) {
        deferredFlag = true;
        return false;
    }
    if (t == kSmallBlob) return true;
    return IsNonCharacterShape(context.ink, R, n, scale) && !ReadsAsText(context, R);
}

}  // namespace algorithm
