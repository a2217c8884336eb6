#pragma once

// Describes one table as a grid of rows and columns (TableCellBuildInfo): cells whose top edges
// lie within a tolerance of each other form a row, cells whose left edges do form a column; row
// heights and column widths come from the row and column starts; slots that no cell starts in
// are attributed to the cell above (or to the left) that reaches over them.

#include <opencv2/core.hpp>

#include <map>
#include <vector>

#include "layout/TableCellBuildInfo.h"

namespace algorithm {

class TableGridBuilder {
public:
    // image: the page (only its size is read); table and cells in its pixels.
    TableGridBuilder(const cv::Mat& image, const cv::Rect& table, const std::vector<cv::Rect>& cells);

    // Fills record (its sub-table flag is left as it is). False, with the record's other fields
    // empty, for an empty page, a table without area or no cells.
    bool Build(TableCellBuildInfo& record);

    // Tolerance in pixels within which edges share a row or column on a page of this size:
    // round(15 k) + 5 with k = max(min(short side / 2479, 1), min(long side / 3508, 1)); 20 for
    // an empty page (k = 1).
    static int Tolerance(const cv::Size& pageSize);

private:
    using Groups = std::map<int, std::vector<int>>;  // edge key -> cell indices

    void Group(bool rows, Groups& groups) const;
    void Index(Groups& groups, bool rows, std::vector<int>& indexOfCell, std::vector<int>& sizes) const;
    void FillGrid(const Groups& rows, std::vector<std::vector<int>>& grid) const;
    void FindSpans(const std::vector<std::vector<int>>& grid, TableCellBuildInfo& record) const;

    cv::Size pageSize_;
    cv::Rect table_;
    std::vector<cv::Rect> cells_;
    int tolerance_;
    std::vector<int> rowOfCell_;
    std::vector<int> columnOfCell_;
    std::vector<int> rowHeights_;
    std::vector<int> columnWidths_;
    size_t rowCount_ = 0;
    size_t columnCount_ = 0;
};

}  // namespace algorithm
