/*
 * Checks each detector finding against the page's protection map and the plausibility rules of its
 * kind before erasing it, painting what passes with the paper colour measured around it into the
 * caller's edited image. Every erase method sets result.guarded, does nothing more when the map is
 * empty, and puts each finding either in result.erased or, with a reason, in result.kept.
 * FillMasked is handed erased_ so every painted pixel is recorded there. Stamp and bed pixels are
 * also recorded in expected_, so ErasedContentShare counts only content ink that went without
 * being expected to. page_ is held by reference, so the page must outlive the guard.
 */
#include "ContentGuard.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PageCleaner.h"
#include "PaperFill.h"
#include "ScannerBed.h"
#include "StampRules.h"

namespace pageclean {
namespace {

constexpr int kEdgeReachPx = 3;                   // a region this close to the image edge touches it
constexpr int kInkContrastGrey = 40;              // ink: this much darker than the paper around it
// With 30-pixel letters, a speck or noise region whose longer side exceeds 240 pixels is kept.
constexpr double kLargestSpeckTextHeights = 8.0;  // specks and noise: no side longer than this
// With 30-pixel letters, a punch hole's radius must lie between 12 and 150 pixels.
constexpr double kSmallestHoleTextHeights = 0.4;  // punch hole radius, in text heights
constexpr double kLargestHoleTextHeights = 5.0;
constexpr double kHoleGreyDeviation = 40.0;  // grey deviation inside a hole at most (it is uniform)
constexpr double kHoleCore = 0.8;            // the inner share of the radius measured for uniformity
// A hole of radius 40 is filled lround(4.8) = 5 pixels beyond its box. Small holes still get
// kSmallestHoleFillMarginPx.
constexpr double kHoleFillMargin = 0.12;  // a hole's shadow ring: filled this share of the radius beyond it
constexpr int kSmallestHoleFillMarginPx = 2;

// Formats one double into a fixed 160-byte buffer; snprintf cuts longer text short rather than
// overrunning it.
std::string Printed(const char* format, double value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Grows a rectangle on every side without clipping it, so near the border the result can have
// negative x or y or reach past the image.
cv::Rect Grow(const cv::Rect& r, int by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

}  // namespace

// True when any side lies within kEdgeReachPx of the image border. In a 1000-wide image, a region
// at x = 990 with width 8 ends at 998 >= 997, so it touches.
bool TouchesImageEdge(const cv::Rect& region, const cv::Size& image) {
    return region.x <= kEdgeReachPx || region.y <= kEdgeReachPx ||
           region.x + region.width >= image.width - kEdgeReachPx ||
           region.y + region.height >= image.height - kEdgeReachPx;
}

// erased_ and expected_ start all zero at the page's size. pagePaper_ is the fallback colour
// LocalPaperColour receives for every fill.
ContentGuard::ContentGuard(const cv::Mat& page) : page_(page), map_(page) {
    erased_ = cv::Mat::zeros(page.size(), CV_8UC1);
    expected_ = cv::Mat::zeros(page.size(), CV_8UC1);
    pagePaper_ = PaperColour(page);
}

// Turns the role covering most protected pixels in region into the text stored with a kept
// finding.
std::string ContentGuard::ProtectedReason(const cv::Rect& region) const {
    return RoleReason(map_.DominantProtectedRole(region));
}

// The colour is sampled from around, which may differ from region. For stamps it is the stamp's
// own box, while the mask is laid over the candidate rectangle.
void ContentGuard::Fill(cv::Mat& edited, const cv::Rect& region, const cv::Mat& mask,
                        const cv::Rect& around) {
    const cv::Scalar colour = LocalPaperColour(page_, map_.Ink(), around, pagePaper_);
    FillMasked(edited, region, mask, colour, erased_);
}

void ContentGuard::EraseRegions(RegionKind kind, DetectorResult& result, cv::Mat& edited) {
    result.guarded = true;
    // With no protection map nothing is judged: findings end up neither erased nor kept, though
    // the result still reads as guarded.
    if (map_.Empty()) return;
    const cv::Rect whole(0, 0, page_.cols, page_.rows);
    const double th = map_.TextHeight();
    const cv::Rect content = map_.ContentBox();
    for (const cv::Rect& found : result.rects) {
        // Findings are clipped to the page; found is kept in the reasons, but the clipped r is
        // what gets erased and recorded.
        const cv::Rect r = found & whole;
        if (r.empty()) {
            result.kept.push_back({found, "outside the page"});
            continue;
        }
        // A border finding passes when it reaches the image edge or lies wholly outside the
        // content box; only one that does neither is kept.
        if (kind == RegionKind::Border && !TouchesImageEdge(r, page_.size()) && !(r & content).empty()) {
            result.kept.push_back({found, "inside the content, away from the page edge"});
            continue;
        }
        // Borders and marks are not size-limited; only specks and noise are.
        if ((kind == RegionKind::Speck || kind == RegionKind::Noise) &&
            std::max(r.width, r.height) > kLargestSpeckTextHeights * th) {
            result.kept.push_back(
                {found, Printed("larger than a speck on a page of %.0f-pixel letters", th)});
            continue;
        }
        // Only the ink of the region goes, and none of it that belongs to protected content.
        const cv::Scalar paper = LocalPaperColour(page_, map_.Ink(), r, pagePaper_);
        // Ink is anything kInkContrastGrey darker than the local paper: on paper of grey 220,
        // pixels below 180.
        const double level = GreyOf(paper, page_.channels()) - kInkContrastGrey;
        cv::Mat mask = map_.Grey()(r) < level;
        // Dilation with the default 3x3 kernel also takes the one-pixel fringe around the dark
        // strokes.
        cv::dilate(mask, mask, cv::Mat());
        // Protected pixels are cleared after dilation, so the grown mask cannot reach into
        // protected content.
        mask.setTo(0, map_.ProtectedIn(r));
        // An empty mask means either all ink here was protected, and the reason says which role,
        // or the region held nothing darker than the threshold.
        if (cv::countNonZero(mask) == 0) {
            result.kept.push_back(
                {found, map_.ProtectedShare(r) > 0 ? ProtectedReason(r) : "no ink to erase"});
            continue;
        }
        // The fill uses the same local paper colour that set the ink threshold.
        FillMasked(edited, r, mask, paper, erased_);
        result.erased.push_back(r);
    }
}

void ContentGuard::EraseHoles(DetectorResult& result, cv::Mat& edited) {
    result.guarded = true;
    if (map_.Empty()) return;
    const double th = map_.TextHeight();
    const cv::Rect content = map_.ContentBox();
    const cv::Rect whole(0, 0, page_.cols, page_.rows);
    // Each circle is (x, y, radius) in page pixels.
    for (const cv::Vec3f& c : result.circles) {
        const double radius = c[2];
        const cv::Point centre(cvRound(c[0]), cvRound(c[1]));
        // The box is centred on the rounded centre and spans the rounded-up radius each way. For
        // radius 10.3, reach is 11 and the box is 23 pixels square.
        const int reach = static_cast<int>(std::ceil(radius));
        const cv::Rect box(centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1);
        if (radius < kSmallestHoleTextHeights * th || radius > kLargestHoleTextHeights * th) {
            result.kept.push_back(
                {box, Printed("not the size of a punch hole on a page of %.0f-pixel letters", th)});
            continue;
        }
        // A hole must lie fully in the margin; any overlap with the content box keeps it.
        if (!(box & content).empty()) {
            result.kept.push_back({box, "inside the content box, not in the margin"});
            continue;
        }
        // A single protected pixel in the box is enough to keep the hole.
        if (map_.ProtectedShare(box) > 0) {
            result.kept.push_back({box, ProtectedReason(box)});
            continue;
        }
        // Measurement uses only the on-page part of the box, and the core circle is drawn in that
        // clipped frame.
        const cv::Rect inside = box & whole;
        cv::Mat core = cv::Mat::zeros(inside.size(), CV_8UC1);
        // Only the inner 80% of the radius, at least one pixel, is measured, so the rim does not
        // count toward the uniformity test.
        cv::circle(core, centre - inside.tl(), std::max(1, static_cast<int>(radius * kHoleCore)), 255,
                   cv::FILLED);
        cv::Scalar mean, deviation;
        // meanStdDev over the grey image restricted to the core mask; only the deviation is used.
        cv::meanStdDev(map_.Grey()(inside), mean, deviation, core);
        if (deviation[0] > kHoleGreyDeviation) {
            result.kept.push_back({box, "not uniform inside: not a hole"});
            continue;
        }
        const int margin =
            std::max(kSmallestHoleFillMarginPx, static_cast<int>(std::lround(radius * kHoleFillMargin)));
        const cv::Rect fillBox = Grow(box, margin);
        cv::Mat disc = cv::Mat::zeros(fillBox.size(), CV_8UC1);
        // The disc's radius, reach plus margin, covers the hole's shadow ring. The fill colour is
        // sampled around the grown box.
        cv::circle(disc, centre - fillBox.tl(), reach + margin, 255, cv::FILLED);
        Fill(edited, fillBox, disc, fillBox);
        result.erased.push_back(box);
    }
}

void ContentGuard::EraseStamps(const std::vector<cv::Rect>& candidates,
                               const std::optional<std::vector<cv::Rect>>& confirmed, DetectorResult& result,
                               cv::Mat& edited) {
    result.guarded = true;
    // The candidates become the result's findings, so reports count every cluster, erased or kept.
    result.rects = candidates;
    // Stamps are judged only on 3-channel pages; on any other page every candidate is left
    // unjudged.
    if (map_.Empty() || page_.type() != CV_8UC3) return;
    cv::Mat working = page_.clone();  // the eraser takes its page by non-const reference
    for (const cv::Rect& candidate : candidates) {
        // An empty reason means the candidate passes the stamp rules.
        const std::string reason = JudgeStamp(page_, map_, candidate, confirmed);
        if (!reason.empty()) {
            result.kept.push_back({candidate, reason});
            continue;
        }
        // stamp is a separate copy of the candidate passed to StampInk. It, not the candidate, is
        // the colour-sampling area and the recorded erased box.
        cv::Rect stamp = candidate;
        const cv::Mat mask = StampInk(working, stamp);
        if (mask.empty()) {
            result.kept.push_back({candidate, "the stamp eraser found no stamp there"});
            continue;
        }
        // The returned mask is laid over the candidate rectangle in edited.
        Fill(edited, candidate, mask, stamp);
        expected_(candidate) |= mask;  // the eraser took the candidate only inside the page
        result.erased.push_back(stamp);
    }
}

cv::Rect ContentGuard::FillBed(DetectorResult& outline, cv::Mat& edited) {
    outline.guarded = true;
    // An empty rectangle tells the caller there is nothing to crop to.
    if (map_.Empty()) return {};
    cv::Mat outside;
    // JudgeBed fills outside with the mask of bed pixels when it accepts the outline, and returns
    // a reason when it rejects it.
    const std::string reason = JudgeBed(page_, map_, outline, outside);
    if (!reason.empty()) {
        // A rejection is recorded only when an outline was found, as a whole-page entry.
        if (outline.found) outline.kept.push_back({cv::Rect(0, 0, page_.cols, page_.rows), reason});
        return {};
    }
    const cv::Rect sheet = cv::boundingRect(outline.points) & cv::Rect(0, 0, page_.cols, page_.rows);
    // The sheet's own paper, not the bed's: the ring around the sheet lies on the bed.
    cv::Mat inside = outside == 0;
    // The fill colour is the mean of the sheet's non-ink pixels, taken from page_ so earlier edits
    // do not affect it.
    const cv::Scalar paper = cv::mean(page_, inside & (map_.Ink() == 0));
    // The bed mask spans the whole page, so the fill region is the full image.
    FillMasked(edited, cv::Rect(0, 0, page_.cols, page_.rows), outside, paper, erased_);
    expected_ |= outside;
    outline.erased.push_back(sheet);
    return sheet;
}

double ContentGuard::ErasedContentShare() const {
    const cv::Rect content = map_.ContentBox();
    // Without a content box or content ink the share is 0, which also avoids dividing by zero.
    if (content.empty() || map_.ContentInk() == 0) return 0.0;
    // A stamp lies over the content by nature, and a border or the bed may reach into the content
    // box: their ink is not the content's.
    const auto& pieces = map_.Pieces();
    long erasedInk = 0;
    // Only pixels inside the content box count, and only those both erased and not expected.
    for (int y = content.y; y < content.y + content.height; ++y) {
        const uchar* erased = erased_.ptr<uchar>(y);
        const uchar* expected = expected_.ptr<uchar>(y);
        const int* label = map_.Labels().ptr<int>(y);
        // A pixel counts only if it lies on a labelled ink piece (label > 0) whose role is not
        // EdgeMass; erased paper between strokes does not count.
        for (int x = content.x; x < content.x + content.width; ++x)
            if (erased[x] && !expected[x] && label[x] > 0 &&
                pieces[static_cast<size_t>(label[x])].role != InkRole::EdgeMass)
                ++erasedInk;
    }
    // For example, 500 erased ink pixels out of 20000 content ink pixels give 0.025.
    return static_cast<double>(erasedInk) / map_.ContentInk();
}

}  // namespace pageclean
