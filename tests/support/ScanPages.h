#pragma once

// Whole scans with known geometry: a sheet lying turned on a dark scanner bed (with the true
// positions of its four corners) and double-page scans of an opened book (with the true position
// of the line between the pages). Drawn by code from the text pages of TestPages.h; shared by the
// tests, the benchmarks and the demo.
//
// Coordinates are pixels of the scan with the centre of pixel (x, y) at (x, y): a sheet covering
// the pixels 0 .. w - 1 of a row spans x from -0.5 to w - 0.5.

#include <opencv2/core.hpp>

#include <array>

namespace testpages {

// ---- a sheet on the scanner bed ----

struct SheetOnBedOptions {
    int rows = 3508;  // scan size in pixels (default: A4 at 300 dpi)
    int cols = 2479;
    int sheetRows = 3200;  // the sheet (a text page) in pixels before turning
    int sheetCols = 2260;
    double turnDegrees = 1.5;    // positive = the sheet's top edge descends to the right
    cv::Point2f offset{0, 0};    // sheet centre relative to the scan centre, pixels
    int bedLevel = 35;           // grey level of the bed
    double bedNoiseSigma = 3.0;  // Gaussian noise on the bed, grey levels (0 = none)
    int channels = 1;            // 1 (grey) or 3 (BGR, a neutral grey sheet and bed)
    unsigned seed = 1;
};

struct SheetOnBed {
    cv::Mat image;
    // The sheet's outer corners: top-left, top-right, bottom-right, bottom-left.
    std::array<cv::Point2f, 4> corners;
};

// A text page of sheetRows x sheetCols turned by turnDegrees about its centre and laid on a dark,
// slightly noisy bed; the sheet edge is anti-aliased. Parts of the sheet may leave the scan (set
// offset): corners is then where they would be.
SheetOnBed DrawSheetOnBed(const SheetOnBedOptions& options = {});

// ---- double-page scans ----

enum class GutterStyle {
    White,  // nothing between the pages: a clean white gap
    Line,   // a dark line the full height (width gutterWidth), with a soft shadow beside it
};

struct DoublePageOptions {
    int rows = 3508;  // default: two A4 pages at 300 dpi side by side
    int cols = 4958;
    GutterStyle gutter = GutterStyle::Line;
    int gutterWidth = 6;   // pixels, for GutterStyle::Line
    int gutterLevel = 60;  // grey level of the gutter line
    // Position of the line between the pages along the long side; -1 = the middle.
    int cutAt = -1;
    // Dark bed strips along the two outer ends of the long side (pixels, 0 = none): the outer
    // page edges then show as straight edges.
    int bedBefore = 0;
    int bedAfter = 0;
    int bedLevel = 35;
    int channels = 1;
    unsigned seed = 1;
};

struct DoublePage {
    cv::Mat image;
    bool vertical = true;  // the pages lie side by side (the cut is vertical)
    int cut = 0;           // x of a vertical cut, y of a horizontal one
};

// Two text pages along the long side of the scan (side by side for a landscape scan, one above
// the other for a portrait one), each with a text block inside generous margins, so that the middle
// fifth of the scan holds the inner margins and the gutter.
DoublePage DrawDoublePage(const DoublePageOptions& options = {});

}  // namespace testpages
