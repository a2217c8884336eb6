#pragma once

// The scans the page-geometry benchmarks run on: the A4 300 dpi reference scan of a sheet lying
// turned on a dark bed (page outline), and double-page scans of 4958 x 3508 pixels, two A4 pages
// at 300 dpi side by side (cut line). Drawn by the test support, so the in-memory benchmark and
// the file-based comparison with other tools see the same pixels.

#include <string>
#include <vector>

#include "ScanPages.h"

namespace benchpages {

// Turn of the sheet on the reference outline scan, degrees (positive: top edge descending to the
// right).
constexpr double kOutlineTurnDegrees = 1.5;

// A4 at 300 dpi (3508 x 2479): a 3200 x 2260 text sheet turned by kOutlineTurnDegrees on a dark,
// slightly noisy bed.
testpages::SheetOnBed DrawOutlineScan();

struct SplitScan {
    std::string name;  // file stem, e.g. "book-gutter-line"
    testpages::DoublePageOptions options;
};

// The double-page scans compared by scripts/bench, 4958 x 3508 each: a dark gutter line in the
// middle, a plain white gutter, a book lying off-centre on the scanner (gutter line at x = 2300),
// and a book with the dark bed showing beyond both outer page edges and a white gutter.
std::vector<SplitScan> SplitScans();

}  // namespace benchpages
