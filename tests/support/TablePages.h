#pragma once

// Ruled tables drawn on test pages, with the cells they hold as ground truth. Rules are filled
// black bars of a given thickness; a table's cells are the white interiors between them.

#include <opencv2/core.hpp>

#include <vector>

#include "TestPages.h"

namespace testpages {

// Cells joined into one: the block of rowSpan x columnSpan slots whose top-left slot is (row,
// column). The rules inside the block are not drawn.
struct CellMerge {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct RuledTable {
    cv::Point origin;               // top-left corner of the outer frame, pixels
    std::vector<int> columnWidths;  // pixels from one vertical rule's left edge to the next one's
    std::vector<int> rowHeights;    // pixels from one horizontal rule's top edge to the next one's
    int thickness = 4;              // pixels, every rule
    std::vector<CellMerge> merges;
    bool openRight = false;  // leave the right-hand frame rule out (an open bracket)
};

struct DrawnTable {
    cv::Rect frame;               // the outer frame, rules included
    std::vector<cv::Rect> cells;  // white interiors, row by row, left to right (a merged block once)
};

// Draws table in black on page (grey or BGR) and returns what it drew. Rules leaving the page
// are cut; the cells are reported as drawn in the plan, uncut.
DrawnTable DrawRuledTable(cv::Mat& page, const RuledTable& table);

// A table of rows x columns equal slots filling the rectangle area (rules included).
RuledTable EvenTable(const cv::Rect& area, int rows, int columns, int thickness);

// The A4 reference text page at dpi (DrawTextPageAtDpi, straight) with one ruled table of 6 rows
// and 5 columns set into its middle (the text under the table is cleared first); the table's
// position, size and rules scale with dpi / 300. table receives what was drawn.
cv::Mat DrawTablePage(DrawnTable& table, int channels = 1, int dpi = kReferenceDpi);

// Number of drawn cells that some found cell matches: intersection over union at least minIou.
// Each found cell matches at most one drawn cell.
int CountMatchedCells(const std::vector<cv::Rect>& found, const std::vector<cv::Rect>& drawn,
                      double minIou = 0.8);

}  // namespace testpages
