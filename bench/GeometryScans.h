#pragma once

// The scans the page-geometry benchmarks run on: a sheet lying turned on a dark bed in a scan of A4
// size (page outline), and double-page scans of two A4 pages side by side, 4958 x 3508 pixels at
// 300 dpi (cut line). Drawn by the test support, so the in-memory benchmark and the file-based
// comparison with other tools see the same pixels.

#include <string>
#include <vector>

#include "ScanPages.h"

namespace benchpages {

// Turn of the sheet on the outline scans, degrees (positive: top edge descending to the right).
constexpr double kOutlineTurnDegrees = 1.5;

// A4 at dpi (3508 x 2479 at 300 dpi): a text sheet of 3200 x 2260 pixels at 300 dpi (scaled with
// dpi) turned by kOutlineTurnDegrees on a dark, slightly noisy bed.
testpages::SheetOnBedOptions OutlineScanOptions(int dpi);

// Two A4 pages at dpi side by side (4958 x 3508 at 300 dpi) with the given gutter; a line gutter
// is 6 pixels wide at 300 dpi.
testpages::DoublePageOptions DoublePageOptionsAtDpi(int dpi, testpages::GutterStyle gutter);

struct SplitScan {
    std::string name;  // file stem, e.g. "book-gutter-line"
    testpages::DoublePageOptions options;
};

// The double-page scans compared by scripts/bench, 4958 x 3508 each: a dark gutter line in the
// middle, a plain white gutter, a book lying off-centre on the scanner (gutter line at x = 2300),
// and a book with the dark bed showing beyond both outer page edges and a white gutter.
std::vector<SplitScan> SplitScans();

}  // namespace benchpages
