#include "GeometryScans.h"

namespace benchpages {

namespace {

constexpr int kDoubleRows = 3508;
constexpr int kDoubleCols = 4958;
constexpr int kOffCentreCut = 2300;  // pixels from the left, 179 left of the middle
constexpr int kBedStripPx = 150;     // dark bed beyond each outer page edge

testpages::DoublePageOptions DoublePage(testpages::GutterStyle gutter) {
    testpages::DoublePageOptions options;
    options.rows = kDoubleRows;
    options.cols = kDoubleCols;
    options.gutter = gutter;
    return options;
}

}  // namespace

testpages::SheetOnBed DrawOutlineScan() {
    testpages::SheetOnBedOptions options;
    options.turnDegrees = kOutlineTurnDegrees;
    return testpages::DrawSheetOnBed(options);
}

std::vector<SplitScan> SplitScans() {
    std::vector<SplitScan> scans;
    scans.push_back({"book-gutter-line", DoublePage(testpages::GutterStyle::Line)});
    scans.push_back({"book-white-gutter", DoublePage(testpages::GutterStyle::White)});
    SplitScan offCentre{"book-off-centre", DoublePage(testpages::GutterStyle::Line)};
    offCentre.options.cutAt = kOffCentreCut;
    scans.push_back(offCentre);
    SplitScan onBed{"book-on-bed-white-gutter", DoublePage(testpages::GutterStyle::White)};
    onBed.options.bedBefore = kBedStripPx;
    onBed.options.bedAfter = kBedStripPx;
    scans.push_back(onBed);
    return scans;
}

}  // namespace benchpages
