#pragma once

// Drawing of synthetic scanned pages with known ground truth. Pages are A4 at 300 dpi by
// default (3508 rows x 2479 columns), white paper (255) with black text. Nothing is loaded
// from disk.

#include <opencv2/core.hpp>

#include <vector>

namespace testpages {

constexpr int kA4Rows = 3508;
constexpr int kA4Cols = 2479;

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

// Returns the page rotated about its centre so that its text lines descend to the right by
// skewDegrees (positive skew) on a white background; the page keeps its size.
cv::Mat SkewPage(const cv::Mat& page, double skewDegrees);

// Paints black scanner borders of the given widths in pixels (0 = none) on each side.
void AddBlackBorder(cv::Mat& page, int left, int top, int right, int bottom);

// Paints a filled black disc (a punch hole as it scans on a dark bed).
void AddDisc(cv::Mat& page, cv::Point centre, int radius);

// Paints a red ring stamp (BGR page required) with centre and radius; ring thickness in px.
void AddRedStamp(cv::Mat& page, cv::Point centre, int radius, int thickness = 12);

// Paints an irregular dark blot (grey level 25) that covers roughly the given rectangle and never
// leaves it.
void AddBlot(cv::Mat& page, const cv::Rect& area, unsigned seed = 7);

// Draws horizontal text lines only, every line exactly horizontal (for "no skew" tests).
cv::Mat DrawHorizontalRulesPage(int rows = kA4Rows, int cols = kA4Cols, int lineCount = 30);

}  // namespace testpages
