#pragma once

// Edge pixels of the speckle search's Canny edges inside a group's box, found in a window around
// the box instead of over the whole page, with the same count as the page's edges give.
//
// Canny's gradient and thinning are local (a pixel's state depends on its 5 x 5 surroundings),
// but its hysteresis is not: a weak pixel is an edge when its chain of candidates reaches a
// strong pixel anywhere on the page. A window copied out of the page has the page's states
// except in its two outer rings (where the window's border replaces the page's neighbours); call
// the rest the window's exact zone. For a candidate chain inside the exact zone:
// - if it holds a strong pixel, the whole chain is edge on the page too;
// - if it holds none and does not touch the zone's border, it is a whole chain of the page and
//   no edge;
// - otherwise (no strong pixel, touching the border) it may go on outside the window: the window
//   is widened. A window as large as the page is the page; when the windows tried so far have
//   cost about as much as the whole page, the page's edges are found once and used from then on.

#include <opencv2/core.hpp>

namespace algorithm {

class SpeckleEdgeCounter {
public:
    // Margin of the first window around a box, in pixels: the edges of a mark lie a pixel or two
    // outside its dark samples, and chains that run on are usually strong long before they reach
    // a wider window's border.
    static constexpr int kFirstMarginPx = 8;

    // blurred: the speckle search's blurred reference-size plane; it must outlive the counter.
    // firstMarginPx: the first window's margin (at least the two unsure rings; the tests use
    // narrow ones to put chains on the windows' borders).
    explicit SpeckleEdgeCounter(const cv::Mat& blurred, int firstMarginPx = kFirstMarginPx);

    // cv::countNonZero(SpeckleEdges(blurred)(box)) for a box inside the page.
    int Count(const cv::Rect& box);

    // How the counts were reached, for the tests that hold every route to the page's count.
    struct Routes {
        int inFirstWindow = 0;  // counted in the first window tried
        int inWiderWindow = 0;  // counted after the window was widened at least once
        int onWholePage = 0;    // counted on the page's edges
    };
    const Routes& TakenRoutes() const { return routes_; }

    // Whether the counter may switch to the page's edges once the windows cost as much (on by
    // default); the tests turn it off to reach the widening on every kind of page.
    void AllowWholePage(bool allow) { allowWholePage_ = allow; }

private:
    // The count in this window, or -1 when a chain of the box may leave the window.
    int CountInWindow(const cv::Rect& box, const cv::Rect& window) const;
    int CountOnWholePage(const cv::Rect& box);

    const cv::Mat& blurred_;
    int firstMarginPx_;
    cv::Mat pageEdges_;          // found once, when first needed
    double windowPixels_ = 0.0;  // pixels of all windows tried, each weighted by its cost
    bool allowWholePage_ = true;
    Routes routes_;
};

}  // namespace algorithm
