/*
 * Fills the box (clipped to the page) with a fixed value and filters only the four strips around
 * it. Each strip is filtered on a copy widened by reach and clipped to the page, and only the
 * strip's own pixels are copied into a fresh output.
 */
#include "removal/detail/OutsideBoxFilter.h"

#include <array>

namespace algorithm {

void FilterOutsideBox(const cv::Mat& src, const cv::Rect& box, int reach, const NeighbourhoodFilter& filter,
                      uchar inside, cv::Mat& dst) {
    const cv::Rect page(0, 0, src.cols, src.rows);
    const cv::Rect known = box & page;
    cv::Mat out(src.size(), src.type());
    // A box wholly off the page leaves nothing known, so the whole page is filtered.
    if (known.empty()) {
        filter(src, out);
        dst = out;
        return;
    }
    out(known).setTo(cv::Scalar(inside));
    // Above, below (full width), then left and right of the box (its rows).
    const std::array<cv::Rect, 4> strips = {
        cv::Rect(0, 0, src.cols, known.y),
        cv::Rect(0, known.y + known.height, src.cols, src.rows - known.y - known.height),
        cv::Rect(0, known.y, known.x, known.height),
        cv::Rect(known.x + known.width, known.y, src.cols - known.x - known.width, known.height),
    };
    for (const cv::Rect& strip : strips) {
        if (strip.empty()) continue;
        const cv::Rect widened =
            cv::Rect(strip.x - reach, strip.y - reach, strip.width + 2 * reach, strip.height + 2 * reach) &
            page;
        const cv::Mat part = src(widened).clone();
        cv::Mat filtered;
        filter(part, filtered);
        // Shifting by the widened corner gives the strip's place in the copy; a strip at x = 0
        // stays at x = 0.
        filtered(strip - widened.tl()).copyTo(out(strip));
    }
    dst = out;
}

}  // namespace algorithm
