// Page number search.
//
// In each corner region the page is binarised with Otsu's threshold and ink is grouped along rows:
// paper closer than G pixels (along its row) to ink joins the ink's group (the row distance
// transform of the binary region, thresholded at G), so the digits of one number form one group. Groups are
// kept when their size, ink amount, shape and position suit a page number; groups at the page edge must also
// be isolated vertically (most of the ink in a window of three times their height above and below is their
// own), which rejects the ends of text lines and of borders. The classifier then decides, the lower corners
// first.

#include "recognition/PageNumberSearch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"
#include "internal/PageScale.h"
#include "internal/Rounding.h"
#include "internal/RowGrouping.h"
#include "recognition/NetHolder.h"
#include "recognition/NetworkInput.h"

namespace algorithm {

namespace {

// Corner regions as fractions of the page (single or double precision as noted).
constexpr double kRightCornerFrom = 0.8;  // bottom right starts at this share of the width
constexpr double kLeftCornerTo = 0.2;     // bottom left ends here
constexpr float kBottomFrom = 0.85f;      // bottom corners start at this share of the height
constexpr float kTopTo = 0.15f;           // top corners end here
constexpr float kTopLeftTo = 0.15f;       // top left ends at this share of the width
constexpr float kTopRightFrom = 0.85f;    // top right starts here

enum Corner { kBottomRight, kBottomLeft, kTopLeft, kTopRight };

// Limits in reference pixels (scaled by s).
constexpr float kMargin = 5.0f;     // M: minimum region side, distance from region edges
constexpr float kGroupGap = 17.0f;  // G = round(17s + 3)
constexpr float kGroupGapBase = 3.0f;
constexpr int kMaxGroupArea = 20000;  // pixels of the group mask
constexpr float kMinInk = 80.0f;
constexpr float kMaxInk = 5000.0f;
constexpr float kMinAspect = 0.3f;   // w / h
constexpr float kLongAspect = 8.0f;  // w / h above this ...
constexpr int kLongMaxHeight = 20;   // ... is allowed only up to this height (pixels)
constexpr float kMaxHeight = 170.0f;
constexpr float kMinWidth = 10.0f;
constexpr float kMaxWidth = 220.0f;
constexpr double kEdgeShare = 0.05;    // of the region: groups this close to a side are at an edge
constexpr float kMinIsolation = 0.8f;  // own ink / ink of the vertical window

// Fragment merging, pixels.
constexpr int kColumnSideLimit = 39;
constexpr int kColumnSumLimit = 89;
constexpr int kLineSideLimit = 19;
constexpr int kLineSumLimit = 29;
constexpr int kSidePadMin = 5;
constexpr int kSidePadMax = 10;
constexpr int kStackPadMin = 20;
constexpr int kStackPadMax = 40;

constexpr int kPageNumberClass = 1;
const BlobSpec kPageNumberBlob{cv::Size(96, 96), 0.00392157, cv::Scalar::all(200.096), false, false};

cv::Rect Spanned(int x1, int y1, int x2, int y2) {
    return cv::Rect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

cv::Rect CornerRegion(Corner corner, int rows, int cols) {
    const int bottomFrom = static_cast<int>(static_cast<float>(rows) * kBottomFrom);
    const int topTo = static_cast<int>(static_cast<float>(rows) * kTopTo);
    switch (corner) {
        case kBottomRight:
            return Spanned(static_cast<int>(cols * kRightCornerFrom), bottomFrom, cols - 1, rows - 1);
        case kBottomLeft:
            return Spanned(0, bottomFrom, static_cast<int>(cols * kLeftCornerTo), rows - 1);
        case kTopLeft:
            return Spanned(0, 0, static_cast<int>(static_cast<float>(cols) * kTopLeftTo), topTo);
        case kTopRight:
        default:
            return Spanned(static_cast<int>(static_cast<float>(cols) * kTopRightFrom), 0, cols - 1, topTo);
    }
}

bool PositionFits(Corner corner, const cv::Rect& g, const cv::Size& region, int margin) {
    switch (corner) {
        case kBottomRight:
            return g.x > margin && g.y > margin;
        case kBottomLeft:
            return g.x + g.width - 1 < region.width - margin && g.y > margin;
        case kTopLeft:
            return g.x + g.width - 1 != region.width - 1 && g.y != region.height - 1;
        case kTopRight:
        default:
            return g.x != 0 && g.y != region.height - 1;
    }
}

bool ShapeFits(const cv::Rect& g, float s) {
    const float aspect = static_cast<float>(g.width) / static_cast<float>(g.height);
    if (aspect < kMinAspect) return false;
    if (aspect > kLongAspect && g.height > kLongMaxHeight) return false;
    if (static_cast<float>(g.height) > kMaxHeight * s) return false;
    return static_cast<float>(g.width) >= kMinWidth * s && static_cast<float>(g.width) <= kMaxWidth * s;
}

bool AtEdge(Corner corner, const cv::Rect& g, const cv::Size& region) {
    if (corner == kBottomRight) {
        return g.x + g.width - 1 == region.width - 1 || g.x < kEdgeShare * region.width ||
               g.y < kEdgeShare * region.height;
    }
    if (corner == kBottomLeft) {
        return g.x == 0 || g.x + g.width - 1 > (1.0 - kEdgeShare) * region.width ||
               g.y + g.height - 1 > (1.0 - kEdgeShare) * region.height;
    }
    return false;
}

// True when the group's ink is most of the ink in the window from one height above it to two
// heights below its top.
bool Isolated(const cv::Mat& inkMask, const cv::Rect& g, int ink) {
    const int top = std::max(0, g.y - g.height);
    const int bottom = std::min(inkMask.rows - 1, g.y + 2 * g.height);
    if (bottom <= top) return true;
    const int windowInk = cv::countNonZero(inkMask(cv::Rect(g.x, top, g.width, bottom - top)));
    if (windowInk == 0) return true;
    return static_cast<float>(ink) / static_cast<float>(windowInk) >= kMinIsolation;
}

void SearchCorner(const cv::Mat& grey, Corner corner, float s, int margin, int gap,
                  std::vector<cv::Rect>& out) {
    const cv::Rect region = CornerRegion(corner, grey.rows, grey.cols);
    if (region.width < margin || region.height < margin || region.empty()) return;
    const cv::Mat part = grey(region);
    cv::Mat binary;
    const double otsu = cv::threshold(part, binary, 0.0, 255.0, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat inkMask;
    cv::bitwise_not(binary, inkMask);
    cv::Mat groups;
    GroupDarkAlongRows(part, DarkLevelBelowPaperThreshold(otsu), gap, groups);

    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(groups, labels, stats, centroids, 8, CV_32S);
    for (int label = 1; label < count; ++label) {
        const cv::Rect g(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                         stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        if (stats.at<int>(label, cv::CC_STAT_AREA) > kMaxGroupArea) continue;
        if (!PositionFits(corner, g, region.size(), margin)) continue;
        const int ink = cv::countNonZero(inkMask(g));
        if (static_cast<float>(ink) < kMinInk * s || static_cast<float>(ink) > kMaxInk * s) continue;
        if (!ShapeFits(g, s)) continue;
        if (AtEdge(corner, g, region.size()) && !Isolated(inkMask, g, ink)) continue;
        out.push_back(g + region.tl());
    }
}

bool OverlapsHorizontally(const cv::Rect& a, const cv::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width;
}
bool OverlapsVertically(const cv::Rect& a, const cv::Rect& b) {
    return a.y < b.y + b.height && b.y < a.y + a.height;
}

bool ShouldMerge(const cv::Rect& a, const cv::Rect& b) {
    const int dx = std::abs(a.x - b.x);
    const int dRight = std::abs((a.x + a.width) - (b.x + b.width));
    const int dy = std::abs(a.y - b.y);
    const int dBottom = std::abs((a.y + a.height) - (b.y + b.height));
    const bool sameColumn =
        !((dx > kColumnSideLimit && dRight > kColumnSideLimit) || dx + dRight > kColumnSumLimit);
    const bool sameLine =
        !((dy > kLineSideLimit && dBottom > kLineSideLimit) || dy + dBottom > kLineSumLimit);

    const int p = std::clamp(a.width, kSidePadMin, kSidePadMax);
    const cv::Rect wide(std::max(0, a.x - p), a.y, a.width + 2 * p, a.height);
    const bool sideTouch = OverlapsHorizontally(wide, b) && OverlapsVertically(a, b);
    const int q = std::clamp(a.height, kStackPadMin, kStackPadMax);
    const cv::Rect tall(a.x, std::max(0, a.y - q), a.width, a.height + 2 * q);
    const bool stackedTouch = OverlapsHorizontally(a, b) && OverlapsVertically(tall, b);
    return (sideTouch && sameLine) || (stackedTouch && sameColumn);
}

}  // namespace

bool FindPageNumberCandidates(const cv::Mat& page, std::vector<cv::Rect>& candidates) {
    candidates.clear();
    if (IsEmptyImage(page)) return false;
    const int bandTop = static_cast<int>(static_cast<float>(page.rows) * kTopTo);
    const int bandBottom = static_cast<int>(static_cast<float>(page.rows) * kBottomFrom);
    if (page.cols - 1 <= 0 || bandBottom - bandTop <= 0) return false;

    cv::Mat grey;
    if (!MakeBlueFirstGrey(page, grey)) return false;
    const float s = LongSideScale(page);
    const int margin = RoundHalfAwayFromZero(kMargin * s);
    const int gap = RoundHalfAwayFromZero(kGroupGap * s + kGroupGapBase);
    for (Corner corner : {kBottomRight, kBottomLeft, kTopLeft, kTopRight}) {
        SearchCorner(grey, corner, s, margin, gap, candidates);
    }
    if (candidates.size() >= 2) MergePageNumberFragments(candidates, s);
    return true;
}

void MergePageNumberFragments(std::vector<cv::Rect>& candidates, float s) {
    bool merged = false;
    bool again = true;
    while (again) {
        again = false;
        for (size_t i = 0; i + 1 < candidates.size(); ++i) {
            if (ShouldMerge(candidates[i], candidates[i + 1])) {
                candidates[i] |= candidates[i + 1];
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i + 1));
                merged = again = true;
                break;
            }
        }
    }
    if (!merged) return;
    for (size_t i = candidates.size(); i-- > 0;) {
        const cv::Rect& c = candidates[i];
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        if (aspect < kMinAspect || static_cast<float>(c.height) > kMaxHeight * s) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool RecognizePageNumber(NetHolder& network, const cv::Mat& page, cv::Rect& rect) {
    std::vector<cv::Rect> candidates;
    try {
        if (!FindPageNumberCandidates(page, candidates)) return false;
    } catch (...) {
        return false;
    }
    const int upperThird = page.rows / 3;
    bool accepted = false;
    float bestScore = 0.0f;
    cv::Rect best;
    for (const cv::Rect& candidate : candidates) {
        if (accepted && candidate.y < upperThird) break;
        try {
            const ClassScore answer = BestClass(network.Forward(MakeBlob(page(candidate), kPageNumberBlob)));
            if (answer.classIndex != kPageNumberClass) continue;
            if (!accepted || answer.score >= bestScore) {
                best = candidate;
                bestScore = answer.score;
                accepted = true;
            }
        } catch (...) {
            continue;
        }
    }
    if (accepted) rect = best;
    return true;
}

}  // namespace algorithm
