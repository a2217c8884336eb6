#pragma once

// Drawing of synthetic scanned pages with known ground truth. Pages are A4 at 300 dpi by
// default (3508 rows x 2479 columns), white paper (255) with black text. Nothing is loaded
// from disk.

#include <opencv2/core.hpp>

#include <vector>

namespace testpages {

constexpr int kA4Rows = 3508;
constexpr int kA4Cols = 2479;
constexpr int kReferenceDpi = 300;  // the resolution of kA4Rows x kA4Cols

struct TextPageOptions {
    int rows = kA4Rows;
    int cols = kA4Cols;
    int channels = 1;      // 1 (grey) or 3 (BGR)
    int marginLeft = 250;  // text block position in pixels
    int marginTop = 300;
    int marginRight = 250;
    int marginBottom = 300;
    int lineSpacing = 70;    // baseline to baseline, pixels
    double fontScale = 1.6;  // Hershey simplex scale; ~40 px cap height at 1.6
    int thickness = 3;
    unsigned seed = 1;  // word lengths and line ends vary with the seed
};

// A page of text lines (Hershey font words of varied length, ragged right edge).
cv::Mat DrawTextPage(const TextPageOptions& options = {});

// The default page's options drawn at another resolution: size, margins, line spacing and
// stroke scale by dpi / 300 (rounded half away from zero, at least 1 pixel), the font scale
// exactly. At 300 dpi these are the defaults.
TextPageOptions TextPageOptionsAtDpi(int dpi);

// The default text page at dpi, skewed by skewDegrees (see SkewPage). The pages the benchmarks
// time are drawn here, so tests can run on the same pixels.
cv::Mat DrawTextPageAtDpi(int dpi, double skewDegrees = 0.0);

// Returns the page rotated about its centre so that its text lines descend to the right by
// skewDegrees (positive skew) on a white background; the page keeps its size.
cv::Mat SkewPage(const cv::Mat& page, double skewDegrees);

// Paints black scanner borders of the given widths in pixels (0 = none) on each side. Returns
// the painted rectangles (clipped to the page) in the order left, top, right, bottom, leaving
// out the sides of width 0; none for an empty page.
std::vector<cv::Rect> AddBlackBorder(cv::Mat& page, int left, int top, int right, int bottom);

// A disc as drawn: centre and radius in pixels.
struct Disc {
    cv::Point centre;
    int radius = 0;
};

// Paints a filled black disc (a punch hole as it scans on a dark bed). Returns the disc drawn;
// radius 0 when nothing was drawn (empty page, radius <= 0).
Disc AddDisc(cv::Mat& page, cv::Point centre, int radius);

// Paints a red ring stamp (BGR page required) with centre and radius; ring thickness in px.
// Returns the bounding box of the pixels the stamp changed; empty when nothing was drawn (not a
// BGR page, radius <= 0, ring off the page).
cv::Rect AddRedStamp(cv::Mat& page, cv::Point centre, int radius, int thickness = 12);

// Paints an irregular dark blot (grey level 25) that covers roughly the given rectangle and never
// leaves it. Returns the bounding box of the pixels the blot changed, inside area; empty when
// nothing was drawn.
cv::Rect AddBlot(cv::Mat& page, const cv::Rect& area, unsigned seed = 7);

// Draws horizontal text lines only, every line exactly horizontal (for "no skew" tests).
cv::Mat DrawHorizontalRulesPage(int rows = kA4Rows, int cols = kA4Cols, int lineCount = 30);

}  // namespace testpages
