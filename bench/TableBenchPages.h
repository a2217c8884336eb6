#pragma once

// The pages of the table benchmarks and of the table comparison in scripts/bench, drawn in memory
// by name so that every program times the same pixels:
//
//   a4-<dpi>dpi-table   the A4 text page with one ruled 6 x 5 table (testpages::DrawTablePage)
//   a4-<dpi>dpi-text    the same text page without a table
//
// dpi is 150, 300 or 600; 300 dpi is the reference page (3508 x 2479).

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace benchtables {

struct TablePage {
    cv::Mat image;  // grey
    int dpi = 300;  // its resolution, dots per inch
    bool hasTable = false;
    std::vector<cv::Rect> cells;  // drawn cells (ground truth), empty without a table
};

// The page of that name; false for an unknown name.
bool DrawNamedPage(const std::string& name, TablePage& page);

}  // namespace benchtables
