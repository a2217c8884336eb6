/*
 * Draws the border and mark pages on top of the skewed reference page. Band widths and mark
 * geometry are given in 300 dpi pixels and scaled to the requested resolution. Bands are painted
 * by testpages::AddBlackBorder and marks by OpenCV fills and lines in black. ThreeSidedPage and
 * MarkedPage pick their layouts by position in ComparisonPages, so that list's order must stay
 * fixed.
 */
#include "BorderPages.h"

#include <opencv2/imgproc.hpp>

#include "BenchPages.h"
#include "TestPages.h"

namespace benchborder {

namespace {

constexpr int kReferenceDpi = 300;

// Integer scaling truncates: at 150 dpi a 6 px height gives 6*150/300 = 3, and a 5 px width gives
// 750/300 = 2.
int AtDpi(int pixels, int dpi) { return pixels * dpi / kReferenceDpi; }

// Strokes of a marked page at 300 dpi: lying and slanted strokes in the left and right margins
// and a pair of short bars in the bottom margin.
void AddMarks(cv::Mat& page, int dpi) {
    const cv::Scalar ink = cv::Scalar::all(0);
    cv::rectangle(page, cv::Rect(AtDpi(60, dpi), AtDpi(900, dpi), AtDpi(110, dpi), AtDpi(6, dpi)), ink,
                  cv::FILLED);
    // Thickness is held at 1 or more because AtDpi yields 0 at low resolutions, e.g. 5*59/300 = 0.
    cv::line(page, cv::Point(AtDpi(2300, dpi), AtDpi(1500, dpi)),
             cv::Point(AtDpi(2420, dpi), AtDpi(1580, dpi)), ink, std::max(1, AtDpi(5, dpi)));
    cv::line(page, cv::Point(AtDpi(70, dpi), AtDpi(2500, dpi)), cv::Point(AtDpi(150, dpi), AtDpi(2640, dpi)),
             ink, std::max(1, AtDpi(4, dpi)));
    cv::rectangle(page, cv::Rect(AtDpi(1100, dpi), AtDpi(3300, dpi), AtDpi(14, dpi), AtDpi(50, dpi)), ink,
                  cv::FILLED);
    // The second bar starts at 1131, leaving a 17 px gap after the first bar, which ends at 1100 +
    // 14 = 1114.
    cv::rectangle(page, cv::Rect(AtDpi(1131, dpi), AtDpi(3300, dpi), AtDpi(14, dpi), AtDpi(50, dpi)), ink,
                  cv::FILLED);
}

}  // namespace

std::vector<BorderPage> ComparisonPages() {
    return {
        {"a4-300dpi-clean", 0, 0, 0, 0, false},
        {"a4-300dpi-border-left", 60, 0, 0, 0, false},
        {"a4-300dpi-border-left-top", 60, 80, 0, 0, false},
        {"a4-300dpi-border-three", 60, 80, 70, 0, false},
        {"a4-300dpi-marks", 0, 0, 0, 0, true},
    };
}

cv::Mat DrawBorderPage(const BorderPage& layout, int dpi, std::vector<cv::Rect>* bands) {
    cv::Mat page = benchpages::DrawPage(dpi, benchpages::kReferenceSkewDegrees);
    const std::vector<cv::Rect> painted =
        testpages::AddBlackBorder(page, AtDpi(layout.left, dpi), AtDpi(layout.top, dpi),
                                  AtDpi(layout.right, dpi), AtDpi(layout.bottom, dpi));
    // bands is optional; the rectangles it receives are in page pixels at dpi.
    if (bands != nullptr) *bands = painted;
    if (layout.marks) AddMarks(page, dpi);
    return page;
}

// Index 3 is the "a4-300dpi-border-three" layout; index 4 in MarkedPage is "a4-300dpi-marks".
cv::Mat ThreeSidedPage(int dpi) { return DrawBorderPage(ComparisonPages()[3], dpi); }

cv::Mat MarkedPage(int dpi) { return DrawBorderPage(ComparisonPages()[4], dpi); }

}  // namespace benchborder
