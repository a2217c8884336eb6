#include "removal/detail/SpeckleEdgeCounter.h"

#include <algorithm>
#include <vector>

#include "removal/detail/SpeckleRules.h"

namespace algorithm {

namespace {

// Rings of a window whose states may differ from the page's: the outer one has a replicated
// neighbour in its gradient, the next compares against the outer one's gradient when thinning.
constexpr int kUnsureRings = 2;

// The factor each widening applies to the window's margin.
constexpr int kWideningFactor = 4;

// A window costs two Canny passes and two walks over its candidates: about this many page Canny
// passes per pixel (an estimate; it only decides when to switch to the page's edges).
constexpr double kWindowCostInPagePasses = 3.0;

// States of the window's pixels while the chains are followed.
enum PixelState : uchar {
    kNotCandidate = 0,
    kCandidate = 1,
    kEdge = 2,  // on a chain that holds a strong pixel
    kOpen = 3,  // on a chain without a strong pixel that reaches the exact zone's border
};

// Spreads state from the seeds along 8-connected candidates. The map has a ring of
// kNotCandidate around it, so no neighbour is out of bounds.
void Spread(cv::Mat& states, std::vector<cv::Point>& seeds, uchar state) {
    while (!seeds.empty()) {
        const cv::Point p = seeds.back();
        seeds.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            uchar* row = states.ptr<uchar>(p.y + dy);
            for (int dx = -1; dx <= 1; ++dx) {
                if (row[p.x + dx] != kCandidate) continue;
                row[p.x + dx] = state;
                seeds.emplace_back(p.x + dx, p.y + dy);
            }
        }
    }
}

cv::Rect Widened(const cv::Rect& box, int margin) {
    return cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin);
}

}  // namespace

SpeckleEdgeCounter::SpeckleEdgeCounter(const cv::Mat& blurred, int firstMarginPx)
    : blurred_(blurred), firstMarginPx_(std::max(firstMarginPx, kUnsureRings)) {}

int SpeckleEdgeCounter::Count(const cv::Rect& box) {
    if (!pageEdges_.empty()) return CountOnWholePage(box);
    const cv::Rect page(0, 0, blurred_.cols, blurred_.rows);
    const double pageArea = static_cast<double>(page.area());
    for (int margin = firstMarginPx_, attempt = 0;; margin *= kWideningFactor, ++attempt) {
        const cv::Rect window = Widened(box, margin) & page;
        if (window == page) break;
        const double cost = kWindowCostInPagePasses * static_cast<double>(window.area());
        if (allowWholePage_ && windowPixels_ + cost > pageArea) break;
        windowPixels_ += cost;
        const int count = CountInWindow(box, window);
        if (count >= 0) {
            (attempt == 0 ? routes_.inFirstWindow : routes_.inWiderWindow) += 1;
            return count;
        }
    }
    return CountOnWholePage(box);
}

int SpeckleEdgeCounter::CountOnWholePage(const cv::Rect& box) {
    if (pageEdges_.empty()) pageEdges_ = SpeckleEdges(blurred_);
    ++routes_.onWholePage;
    return cv::countNonZero(pageEdges_(box));
}

int SpeckleEdgeCounter::CountInWindow(const cv::Rect& box, const cv::Rect& window) const {
    // A copy, so that Canny treats the window's sides as an image's sides.
    const cv::Mat part = blurred_(window).clone();
    const cv::Mat candidates = SpeckleEdgeCandidates(part);
    const cv::Mat strong = SpeckleStrongEdges(part);

    // The exact zone, in window coordinates; a side of the window on the page's side is exact.
    const int left = window.x > 0 ? kUnsureRings : 0;
    const int top = window.y > 0 ? kUnsureRings : 0;
    const int right = window.width - (window.x + window.width < blurred_.cols ? kUnsureRings : 0);
    const int bottom = window.height - (window.y + window.height < blurred_.rows ? kUnsureRings : 0);

    // States with a one-pixel ring; pixel (x, y) of the window is (x + 1, y + 1) here.
    cv::Mat states(window.height + 2, window.width + 2, CV_8UC1, cv::Scalar(kNotCandidate));
    std::vector<cv::Point> seeds;
    for (int y = top; y < bottom; ++y) {
        const uchar* candidate = candidates.ptr<uchar>(y);
        const uchar* isStrong = strong.ptr<uchar>(y);
        uchar* state = states.ptr<uchar>(y + 1) + 1;
        for (int x = left; x < right; ++x) {
            if (candidate[x] == 0) continue;
            state[x] = isStrong[x] != 0 ? kEdge : kCandidate;
            if (isStrong[x] != 0) seeds.emplace_back(x + 1, y + 1);
        }
    }
    Spread(states, seeds, kEdge);

    // Chains still without a strong pixel that reach a border of the zone inside the page.
    auto open = [&](int x, int y) {
        uchar& state = states.at<uchar>(y + 1, x + 1);
        if (state != kCandidate) return;
        state = kOpen;
        seeds.emplace_back(x + 1, y + 1);
    };
    for (int x = left; x < right; ++x) {
        if (top > 0) open(x, top);
        if (bottom < window.height) open(x, bottom - 1);
    }
    for (int y = top; y < bottom; ++y) {
        if (left > 0) open(left, y);
        if (right < window.width) open(right - 1, y);
    }
    Spread(states, seeds, kOpen);

    int count = 0;
    for (int y = box.y - window.y; y < box.y - window.y + box.height; ++y) {
        const uchar* state = states.ptr<uchar>(y + 1) + 1;
        for (int x = box.x - window.x; x < box.x - window.x + box.width; ++x) {
            if (state[x] == kOpen) return -1;
            count += state[x] == kEdge ? 1 : 0;
        }
    }
    return count;
}

}  // namespace algorithm
