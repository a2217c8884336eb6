/*
 * Builds the drawing options for the page-geometry benchmark scans, scaling each size given at 300
 * dpi to the requested resolution through AtDpi. OutlineScanOptions sizes an A4 scan and the
 * turned sheet on it, DoublePageOptionsAtDpi puts two A4 widths side by side with the chosen
 * gutter, and SplitScans names four 300-dpi double-page variants built from it.
 */
#include "GeometryScans.h"

#include <algorithm>
#include <cmath>

namespace benchpages {

namespace {

constexpr int kDpi = 300;
// Sizes at 300 dpi, pixels.
constexpr int kA4Rows = 3508;
constexpr int kA4Cols = 2479;
constexpr int kSheetRows = 3200;
constexpr int kSheetCols = 2260;
constexpr int kGutterWidth = 6;
constexpr int kOffCentreCut = 2300;  // 179 left of the middle
constexpr int kBedStripPx = 150;     // dark bed beyond each outer page edge

int AtDpi(int pixelsAt300, int dpi) {
    // Rounds to the nearest pixel, halves away from zero: 2479 at 150 dpi gives 1239.5, so 1240.
    return static_cast<int>(std::lround(pixelsAt300 * (dpi / double(kDpi))));
}

}  // namespace

testpages::SheetOnBedOptions OutlineScanOptions(int dpi) {
    testpages::SheetOnBedOptions options;
    options.rows = AtDpi(kA4Rows, dpi);
    options.cols = AtDpi(kA4Cols, dpi);
    options.sheetRows = AtDpi(kSheetRows, dpi);
    options.sheetCols = AtDpi(kSheetCols, dpi);
    options.turnDegrees = kOutlineTurnDegrees;
    return options;
}

testpages::DoublePageOptions DoublePageOptionsAtDpi(int dpi, testpages::GutterStyle gutter) {
    testpages::DoublePageOptions options;
    options.rows = AtDpi(kA4Rows, dpi);
    // Doubling the rounded page width keeps both pages equal: 2 x 1240 = 2480 at 150 dpi.
    options.cols = 2 * AtDpi(kA4Cols, dpi);
    options.gutter = gutter;
    // At 20 dpi the 6 pixels scale to 0.4, which rounds to 0, so the floor of 1 keeps a visible
    // gutter.
    options.gutterWidth = std::max(1, AtDpi(kGutterWidth, dpi));
    return options;
}

std::vector<SplitScan> SplitScans() {
    // BM_CutLineScans picks scans by position 0 to 3, so this order and count must match its
    // DenseRange.
    std::vector<SplitScan> scans;
    scans.push_back({"book-gutter-line", DoublePageOptionsAtDpi(kDpi, testpages::GutterStyle::Line)});
    scans.push_back({"book-white-gutter", DoublePageOptionsAtDpi(kDpi, testpages::GutterStyle::White)});
    SplitScan offCentre{"book-off-centre", DoublePageOptionsAtDpi(kDpi, testpages::GutterStyle::Line)};
    offCentre.options.cutAt = kOffCentreCut;
    scans.push_back(offCentre);
    SplitScan onBed{"book-on-bed-white-gutter", DoublePageOptionsAtDpi(kDpi, testpages::GutterStyle::White)};
    onBed.options.bedBefore = kBedStripPx;
    onBed.options.bedAfter = kBedStripPx;
    scans.push_back(onBed);
    return scans;
}

}  // namespace benchpages
