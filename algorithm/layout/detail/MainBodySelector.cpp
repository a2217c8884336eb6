/*
 * Picks the page's main text body on a 1000-pixel work image. FindBlocks median-cleans the content
 * image, smears it horizontally with a 19 x 2 cross and keeps the component boxes that are block
 * shaped and inked as text blocks. Merge then takes the candidates, with the last tableCount of
 * them being tables, and stretches the proposed body over the 15 % to 85 % band. It grows the
 * result by the tables and blocks that meet that band, then by wide blocks starting right below
 * it. PartInBody decides how much of a crossing block counts, rejecting specks, page numbers and
 * running headers through the Is* tests.
 */
#include "layout/detail/MainBodySelector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

#include "internal/ContentBlockRules.h"
#include "internal/ContentTests.h"
#include "internal/ImageChecks.h"
#include "internal/InkIntegral.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"

namespace {

// Blocks for the main-body search, work pixels.
constexpr int kMedianAperture = 3;
constexpr int kSmearWidth = 19;  // cross-shaped kernel 19 x 2
constexpr int kSmearHeight = 2;
constexpr int kMinBlockWidth = 15;
constexpr int kBlockLeftTrim = 4;   // the smear widened the box by 4 on the left ...
constexpr int kBlockWidthTrim = 9;  // ... and by 5 on the right
constexpr int kMinBlockInk = 50;

// Stretch of the detector's body: at least from 15 % to 85 % of the height.
constexpr double kBodyTop = 0.15;
constexpr double kBodyBottom = 0.85;

// Candidates, work pixels.
constexpr int kMinCandidateHeight = 5;
constexpr int kMinCandidateWidth = 10;
constexpr int kMaxGapBelowBody = 4;         // second pass: starts within 4 pixels below the body,
constexpr int kMinBelowBlockHeight = 11;    // is at least 11 tall,
constexpr int kBodyWidthDivisor = 3;        // wider than a third of the body,
constexpr double kMaxBelowBlockEnd = 0.93;  // and ends above 93 % of the height

// The retained part of a block that crosses the body's edge.
constexpr double kMinOverlapShare = 0.1;
constexpr double kSparseInk = 0.1, kSparseOverlapShare = 0.6;
constexpr double kThinInk = 0.2, kThinOverlapShare = 0.5;
constexpr double kOutsideInkShare = 0.1;

// Content validity.
constexpr int kMaxSpeckInk = 69;
constexpr float kSpeckIsolation = 0.8f;
constexpr int kSureContentInk = 2000;
constexpr int kSureContentSide = 50;
constexpr int kMinInkedLines = 5;

// Page numbers and running headers.
constexpr int kMaxPageNumInk = 250;
constexpr float kPageNumIsolation = 0.8f;
constexpr double kHeaderTop = 0.03, kHeaderBottom = 0.1;  // centre between 3 % and 10 % of the height
constexpr int kMinHeaderHeight = 9, kMaxHeaderHeight = 14;
constexpr double kHeaderBandLeft = 0.1, kHeaderBandRight = 0.9;
constexpr int kHeaderBandExtraHeight = 5;
constexpr float kHeaderIsolation = 0.9f;

// Accumulated bounding box; seeded from a rectangle with its edges swapped, so that a first
// merge inside it gives that merge's own box.
struct Extent {
    // A seed of (10, 20, 100, 50) starts with minX = 110 and maxX = 10, so merging (30, 40, 20,
    // 10) gives x from 30 to 50. With no merge the edges stay swapped, which Merge undoes with
    // min, max and abs.
    int minX, maxX, minY, maxY;
    explicit Extent(const cv::Rect& seed)
        : minX(seed.x + seed.width), maxX(seed.x), minY(seed.y + seed.height), maxY(seed.y) {}
    void Merge(const cv::Rect& r) {
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x + r.width);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y + r.height);
    }
};

}  // namespace

namespace algorithm {

bool MainBodySelector::FindBlocks(const cv::Mat& contentImage, std::vector<cv::Rect>& blockList) {
    // Only 8-bit one-channel images are accepted; blockList is appended to, never cleared.
    if (contentImage.empty() || contentImage.channels() != 1 || contentImage.depth() != CV_8U) return false;
    const int rows = contentImage.rows;
    const int cols = contentImage.cols;
    cv::Mat cleaned, smeared;
    cv::medianBlur(contentImage, cleaned, kMedianAperture);
    cv::dilate(cleaned, smeared,
               cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(kSmearWidth, kSmearHeight)));
    cv::Mat stats;
    const int count = ComponentBoxesByRuns(smeared, stats);
    const InkIntegral ink(contentImage);
    // Label 0 is not examined.
    for (int label = 1; label < count; ++label) {
        const cv::Rect box = ComponentBox(stats, label);
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (!IsBlockShaped(box, area, contentImage.size(), kMinBlockWidth)) continue;
        const int x = box.x, y = box.y, w = box.width, h = box.height;
        cv::Rect block;
        // A box at x = 100, w = 60 becomes a block at x = 104, w = 51, ending at 155 instead of
        // 160. The right and bottom edges are then clamped to end one pixel short of the image
        // border.
        block.x = std::max(0, x + kBlockLeftTrim);
        block.width = w - kBlockWidthTrim;
        if (block.width <= 0) continue;
        if (block.x + block.width >= cols) block.width = cols - block.x - 1;
        block.y = std::max(0, y);
        block.height = block.y + h >= rows ? rows - block.y - 1 : h;
        if (!HasArea(block)) continue;
        // Ink is counted on the unsmeared content image, so the smear's own pixels do not make a
        // block count as inked.
        if (ink.Count(block) >= kMinBlockInk) blockList.push_back(block);
    }
    return true;
}

void MainBodySelector::StretchToBodyBand(cv::Rect& rect, cv::Size size) {
    if (!HasArea(rect) || size.width <= 0 || size.height <= 0) return;
    // For a height of 1000 the band is 150 to 850. A rect at y = 300, h = 200 becomes y = 150, h =
    // 350, and is then lengthened by 350 to end at 850. Edges already outside the band are kept.
    const int top = static_cast<int>(size.height * kBodyTop);
    const int bottom = static_cast<int>(size.height * kBodyBottom);
    if (rect.y - top > 0) {
        rect.height += rect.y - top;
        rect.y = top;
    }
    const int short_ = bottom - rect.y - rect.height;
    if (short_ > 0) rect.height += short_;
}

cv::Rect MainBodySelector::Merge(const cv::Mat& binary, const std::vector<cv::Rect>& candidates,
                                 int tableCount, const cv::Rect& proposed) {
    // Candidates from firstTable on are tables. A tableCount larger than the list makes every
    // candidate a table.
    const int firstTable = static_cast<int>(candidates.size()) - std::max(0, tableCount);
    cv::Rect stretched = proposed;
    StretchToBodyBand(stretched, binary.size());

    Extent extent(stretched);
    std::vector<size_t> below;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const cv::Rect& K = candidates[i];
        if (K.height < kMinCandidateHeight || K.width < kMinCandidateWidth) continue;
        const bool isTable = static_cast<int>(i) >= firstTable;
        const cv::Rect I = K & stretched;
        // A block that covers the whole stretched body would make the body the page itself, so it
        // is ignored; a table of that size is still merged.
        if (I == stretched && !isTable) continue;  // a block that swallows the whole body
        // Candidates that miss the body are only considered in the second pass, once the body's
        // bottom and width are known.
        if (I.empty()) {
            below.push_back(i);
        } else if (isTable) {
            extent.Merge(K);
        } else {
            const cv::Rect part = PartInBody(binary, K, I);
            if (HasArea(part)) extent.Merge(part);
        }
    }
    const int left = std::min(extent.minX, extent.maxX);
    const int right = std::max(extent.minX, extent.maxX);
    const int bottom = std::max(extent.minY, extent.maxY);
    const int width = right - left;
    for (size_t i : below) {
        const cv::Rect& K = candidates[i];
        // With bottom 850, width 600 and 1000 rows, a candidate at y = 852, h = 20, w = 250
        // passes. It is within 4 pixels, 11 or more tall, wider than 200, and ends at 0.872, so it
        // is merged.
        if (std::abs(bottom - K.y) > kMaxGapBelowBody || K.height < kMinBelowBlockHeight ||
            width / kBodyWidthDivisor >= K.width ||
            static_cast<double>(K.y + K.height) / binary.rows > kMaxBelowBlockEnd)
            continue;
        extent.Merge(K);
    }
    return cv::Rect(std::min(extent.minX, extent.maxX), std::min(extent.minY, extent.maxY),
                    std::abs(extent.maxX - extent.minX), std::abs(extent.maxY - extent.minY));
}

cv::Rect MainBodySelector::PartInBody(const cv::Mat& binary, const cv::Rect& X, const cv::Rect& I) {
    if (IsEmptyImage(binary) || !HasArea(X) || !HasArea(I)) return cv::Rect();
    // P is the centre of X, rounded down by integer division.
    const cv::Point P((2 * X.x + X.width) / 2, (2 * X.y + X.height) / 2);
    const int n = CountInk(binary, X);
    cv::Mat view = binary(X & cv::Rect(0, 0, binary.cols, binary.rows));
    if (!IsRealContent(binary, view, X, n)) return cv::Rect();
    if (IsPageNumber(binary, X, n, P) || IsRunningHeader(binary, X, P)) return cv::Rect();
    // A block wholly inside the body is kept whole.
    if (I == X) return I;
    const double a = I.area();
    const double v = a / X.area();
    const double m = CountInk(binary, I);
    if (v < kMinOverlapShare || (m / a < kSparseInk && v < kSparseOverlapShare) ||
        (m / a < kThinInk && v < kThinOverlapShare))
        return cv::Rect();
    // (n - m) / n in real numbers; n > 0 here, since a block without ink is no valid content.
    const double outside = n - m;
    const double outsideArea = static_cast<double>(X.area()) - a;
    if (n > 0 && outsideArea > 0.0 && outside / outsideArea > kOutsideInkShare &&
        outside / n > kOutsideInkShare)
        return X;
    return I;
}

bool MainBodySelector::IsRealContent(const cv::Mat& binary, const cv::Mat& view, const cv::Rect& X, int n) {
    if (view.empty() || !HasArea(X)) return false;
    // Small inked regions that are isolated are treated as specks, not content.
    if (n <= kMaxSpeckInk && IsRegionIsolated(binary, X, n, kSpeckIsolation)) return false;
    if (n > kSureContentInk || (X.height > kSureContentSide && X.width > kSureContentSide)) return true;
    // The ink threshold per row or column grows with the other side: for 45 columns a row needs
    // more than 5 ink pixels, and from 100 columns on more than 10. At least 5 inked rows and 5
    // inked columns are required.
    const int dc = view.cols / 10 > 9 ? 10 : view.cols / 10 + 1;
    const int dr = view.rows / 10 > 9 ? 10 : view.rows / 10 + 1;
    cv::Mat rowInk, colInk;
    cv::reduce(view / 255, rowInk, 1, cv::REDUCE_SUM, CV_32S);
    cv::reduce(view / 255, colInk, 0, cv::REDUCE_SUM, CV_32S);
    int inkedRows = 0, inkedCols = 0;
    for (int r = 0; r < rowInk.rows; ++r) inkedRows += rowInk.at<int>(r, 0) > dc ? 1 : 0;
    for (int c = 0; c < colInk.cols; ++c) inkedCols += colInk.at<int>(0, c) > dr ? 1 : 0;
    return inkedRows >= kMinInkedLines && inkedCols >= kMinInkedLines;
}

bool MainBodySelector::IsPageNumber(const cv::Mat& binary, const cv::Rect& X, int n, const cv::Point& P) {
    // A page number carries at most 250 ink pixels, sits at a page-number position and is isolated
    // both ways, with 2 x width and height passed as the search extents.
    if (!HasArea(X) || n > kMaxPageNumInk) return false;
    return IsAtPageNumPosition(X, cv::Point2d(P), binary.cols, binary.rows) &&
           IsInkIsolated(binary, X, n, kIsolateVertically | kIsolateHorizontally, 2 * X.width, X.height,
                         kPageNumIsolation);
}

bool MainBodySelector::IsRunningHeader(const cv::Mat& binary, const cv::Rect& X, const cv::Point& P) {
    if (!HasArea(X) || binary.rows <= 0) return false;
    // A running header has its centre between 3 % and 10 % of the height and is 9 to 14 pixels
    // tall. It is tested as a band spanning 10 % to 90 % of the width (100 to 900 on 1000 columns)
    // and 5 pixels taller than X, which must be vertically isolated.
    const double centre = static_cast<double>(P.y) / binary.rows;
    if (!(centre > kHeaderTop && centre < kHeaderBottom) || X.height < kMinHeaderHeight ||
        X.height > kMaxHeaderHeight)
        return false;
    const int left = RoundHalfAwayFromZero(binary.cols * kHeaderBandLeft);
    const int right = RoundHalfAwayFromZero(binary.cols * kHeaderBandRight);
    const cv::Rect band(left, X.y, right - left, X.height + kHeaderBandExtraHeight);
    const int m = CountInk(binary, band);
    return IsInkIsolated(binary, band, m, kIsolateVertically, 0, 2 * X.height, kHeaderIsolation);
}

}  // namespace algorithm
