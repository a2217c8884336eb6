/*
 * Draws ruled tables onto pages and reports the rectangles they hold as ground truth. Rule
 * positions come from running sums of the column widths and row heights starting at the origin.
 * MergeMap marks the slots each merge covers, so the rules inside a block are skipped and the
 * block reports one cell. EvenTable builds an evenly split plan, and DrawTablePage sets one into a
 * cleared area of the reference text page. CountMatchedCells compares found cells with the drawn
 * ones.
 */
#include "TablePages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "TestPages.h"

namespace testpages {

namespace {

const cv::Scalar kInk = cv::Scalar::all(0);
const cv::Scalar kPaper = cv::Scalar::all(255);

// Slot (row, column) -> index of the merge covering it, or -1.
std::vector<std::vector<int>> MergeMap(const RuledTable& table) {
    // The map is rows x columns; the bound checks clip a merge that reaches past the table, and
    // where merges overlap the later one overwrites the earlier.
    std::vector<std::vector<int>> map(table.rowHeights.size(),
                                      std::vector<int>(table.columnWidths.size(), -1));
    for (size_t m = 0; m < table.merges.size(); ++m) {
        const CellMerge& merge = table.merges[m];
        for (int r = merge.row; r < merge.row + merge.rowSpan && r < static_cast<int>(map.size()); ++r)
            for (int c = merge.column;
                 c < merge.column + merge.columnSpan && c < static_cast<int>(map[r].size()); ++c)
                map[r][c] = static_cast<int>(m);
    }
    return map;
}

void Bar(cv::Mat& page, const cv::Rect& bar) {
    // Clipping to the page cuts rules that leave it; a bar wholly off the page draws nothing.
    const cv::Rect cut = bar & cv::Rect(0, 0, page.cols, page.rows);
    if (!cut.empty()) page(cut).setTo(kInk);
}

}  // namespace

DrawnTable DrawRuledTable(cv::Mat& page, const RuledTable& table) {
    DrawnTable drawn;
    const int rows = static_cast<int>(table.rowHeights.size());
    const int columns = static_cast<int>(table.columnWidths.size());
    if (page.empty() || rows == 0 || columns == 0) return drawn;
    // Each rule's left or top edge, columns + 1 or rows + 1 entries: origin.x 10 with widths {100,
    // 50} gives xs {10, 110, 160}.
    std::vector<int> xs{table.origin.x}, ys{table.origin.y};
    for (int w : table.columnWidths) xs.push_back(xs.back() + w);
    for (int h : table.rowHeights) ys.push_back(ys.back() + h);
    const int t = table.thickness;
    // The extra t takes in the full thickness of the last rule.
    drawn.frame = cv::Rect(xs.front(), ys.front(), xs.back() - xs.front() + t, ys.back() - ys.front() + t);
    const auto merges = MergeMap(table);
    // A slot outside any merge holds -1, so it never counts as joined, not even to another
    // unmerged slot.
    const auto joined = [&](int r0, int c0, int r1, int c1) {
        return merges[r0][c0] >= 0 && merges[r0][c0] == merges[r1][c1];
    };

    // Horizontal rules: boundary k above row k, one bar per column slot.
    for (int k = 0; k <= rows; ++k) {
        for (int c = 0; c < columns; ++c) {
            // Boundaries 0 and rows are the frame and are always drawn; an inner bar is skipped
            // when the slots above and below share a merge.
            if (k > 0 && k < rows && joined(k - 1, c, k, c)) continue;
            // The extra t fills the crossing with the next vertical rule; with openRight the last
            // bar stops where the missing rule would begin.
            const int right = (c == columns - 1 && table.openRight) ? xs[c + 1] : xs[c + 1] + t;
            Bar(page, cv::Rect(xs[c], ys[k], right - xs[c], t));
        }
    }
    // Vertical rules: boundary k left of column k, one bar per row slot.
    for (int k = 0; k <= columns; ++k) {
        if (k == columns && table.openRight) continue;
        for (int r = 0; r < rows; ++r) {
            if (k > 0 && k < columns && joined(r, k - 1, r, k)) continue;
            Bar(page, cv::Rect(xs[k], ys[r], t, ys[r + 1] - ys[r] + t));
        }
    }
    // Cells: every slot that starts a block (or stands alone), row by row.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int rowSpan = 1, columnSpan = 1;
            const int m = merges[r][c];
            if (m >= 0) {
                const CellMerge& merge = table.merges[static_cast<size_t>(m)];
                // Only a block's top-left slot emits a cell; its spans are clipped to the table.
                if (merge.row != r || merge.column != c) continue;
                rowSpan = std::min(merge.rowSpan, rows - r);
                columnSpan = std::min(merge.columnSpan, columns - c);
            }
            // The interior starts past the rule and ends at the next rule's edge: xs {10, 110}
            // with t 4 gives x 14, width 96.
            drawn.cells.emplace_back(xs[c] + t, ys[r] + t, xs[c + columnSpan] - xs[c] - t,
                                     ys[r + rowSpan] - ys[r] - t);
        }
    }
    return drawn;
}

RuledTable EvenTable(const cv::Rect& area, int rows, int columns, int thickness) {
    RuledTable table;
    table.origin = area.tl();
    table.thickness = thickness;
    // The slots share area minus one thickness, so the closing rule fits inside; 1000 over 3
    // columns gives 333, 333, 334.
    const int width = area.width - thickness;
    const int height = area.height - thickness;
    for (int c = 0; c < columns; ++c)
        table.columnWidths.push_back(width * (c + 1) / columns - width * c / columns);
    for (int r = 0; r < rows; ++r) table.rowHeights.push_back(height * (r + 1) / rows - height * r / rows);
    return table;
}

cv::Mat DrawTablePage(DrawnTable& table, int channels, int dpi) {
    cv::Mat page = DrawTextPageAtDpi(dpi);
    if (channels == 3) cv::cvtColor(page, page, cv::COLOR_GRAY2BGR);
    const auto at = [dpi](int px300) {
        // Turns a length at 300 dpi into pixels at dpi, never below 1.
        return std::max(1, static_cast<int>(std::lround(px300 * dpi / 300.0)));
    };
    const cv::Rect area(at(300), at(1200), at(1880), at(1100));
    const int clearing = at(40);
    // The area grown by the clearing on every side is painted white before the rules go on.
    page(
        cv::Rect(area.x - clearing, area.y - clearing, area.width + 2 * clearing, area.height + 2 * clearing))
        .setTo(kPaper);
    table = DrawRuledTable(page, EvenTable(area, 6, 5, at(5)));
    return page;
}

int CountMatchedCells(const std::vector<cv::Rect>& found, const std::vector<cv::Rect>& drawn, double minIou) {
    // Matching is greedy: each drawn cell takes the first unused found cell that qualifies, so the
    // order of found can change the count; joined > 0 skips pairs of empty rectangles.
    std::vector<bool> used(found.size(), false);
    int matched = 0;
    for (const cv::Rect& d : drawn) {
        for (size_t f = 0; f < found.size(); ++f) {
            if (used[f]) continue;
            const double overlap = static_cast<double>((d & found[f]).area());
            const double joined = static_cast<double>(d.area()) + found[f].area() - overlap;
            if (joined > 0.0 && overlap / joined >= minIou) {
                used[f] = true;
                ++matched;
                break;
            }
        }
    }
    return matched;
}

}  // namespace testpages
