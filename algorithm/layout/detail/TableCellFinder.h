#pragma once

// The cells of ruled tables whose outlines are known, at the table finder's work size (ink 255).
//
// Per table (its rectangle grown by 2 pixels): crossings closer than the alignment tolerance
// across a row (column) whose connecting strip is partly covered by rulings get a line drawn
// between them, closing gaps left by faint or broken rules. The contours of the mended lines with
// their holes are the candidate cells; a candidate that is the table's own outline is drawn but
// not kept, the others are kept when more than three crossing contours lie around them. Nested
// candidates are resolved: a cell inside another is dropped, and a cell tiled by two or more
// others becomes a sub-table with those cells.

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace algorithm {

class TableCellFinder {
public:
    // Table index (position in the table list) -> that table's cells.
    using CellMap = std::map<std::uint64_t, std::vector<cv::Rect>>;
    // A sub-table found among the cells: (its index in the table list, its parent's index).
    using SubTable = std::pair<std::size_t, std::size_t>;

    // maxJointArea: largest crossing blob, square pixels; alignTolerance: crossings less than
    // this many pixels apart across a row (column) are neighbours along it.
    TableCellFinder(int maxJointArea, int alignTolerance);

    // For each table of tableList (those present at the call): mends its rulings, traces its
    // cells, resolves nested cells and stores the cells under the table's position in cells. A
    // cell tiled by other cells becomes a sub-table appended to tableList and to subTables. The
    // outlines and cell borders are added to lineMask.
    void FindCells(const cv::Mat& binary, std::vector<cv::Rect>& tableList, cv::Mat& lineMask,
                   const cv::Mat& jointMask, CellMap& cells, std::vector<SubTable>& subTables) const;

    // The rulings of one table (lineView) with short gaps between neighbouring crossings of
    // jointView closed; an empty image when the table has no small crossing.
    cv::Mat MendRulings(const cv::Mat& jointView, const cv::Mat& lineView) const;

    // Draws into mended the straight line between consecutive points of one row (horizontal) or
    // column when the strip between them is partly but not completely covered by lineView.
    // False (nothing drawn) for an empty input.
    bool CloseGapsAlong(const cv::Mat& lineView, std::vector<cv::Point>& points, cv::Mat& mended,
                        bool horizontal) const;

    // Appends the cells of the table at region (mended has region's size) and draws them and the
    // table's outline into cellCanvas.
    static void TraceCells(const cv::Mat& mended, const cv::Rect& region, cv::Mat& cellCanvas,
                           const cv::Mat& jointView, std::vector<cv::Rect>& cells);

    // Removes cells that lie inside (or mostly inside) other cells from cells and cellCanvas; a
    // cell tiled by two or more others is appended to split, followed by its tiles.
    static void ResolveNestedCells(cv::Mat& cellCanvas, std::vector<cv::Rect>& cells,
                                   std::vector<cv::Rect>& split);

private:
    int maxJointArea_;
    int alignTolerance_;
};

}  // namespace algorithm
