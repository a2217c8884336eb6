#pragma once

// The pages of the border and mark benchmarks: the grey reference page (A4, text lines skewed by
// benchpages::kReferenceSkewDegrees) clean, with black scanner bands on one, two or three sides,
// and with strokes in its margin band. The in-memory benchmark and the comparison with unpaper
// draw them here so that both see the same pixels.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace benchborder {

struct BorderPage {
    std::string name;  // file stem, e.g. "a4-300dpi-border-left"
    int left = 0;      // band widths in pixels at 300 dpi (scaled with dpi)
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool marks = false;  // strokes drawn in the margin band
};

// The set compared with unpaper: clean, one side, two sides, three sides, and the marked page.
std::vector<BorderPage> ComparisonPages();

// The reference page at dpi with the bands and marks of layout; bands are returned as rectangles.
cv::Mat DrawBorderPage(const BorderPage& layout, int dpi, std::vector<cv::Rect>* bands = nullptr);

// The reference page at dpi with bands on three sides (left, top, right).
cv::Mat ThreeSidedPage(int dpi);

// The reference page at dpi with strokes in its margin band.
cv::Mat MarkedPage(int dpi);

}  // namespace benchborder
