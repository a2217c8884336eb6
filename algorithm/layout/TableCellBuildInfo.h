#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/AlgorithmExport.h"

// The cell grid of one detected table, built by CImageAlgorithmFindTable when it was
// constructed with buildCellInfo. Coordinates are pixels of the input image. Copying a record
// copies every field.
struct ALGORITHM_API TableCellBuildInfo {
    // The table rectangle.
    cv::Rect tableRect;
    // The table's cells, in the order of the table-cell map.
    std::vector<cv::Rect> cells;
    // One list per grid row, top to bottom: for each column the index into cells of the cell
    // that starts in that slot, or -1.
    std::vector<std::vector<int>> grid;
    // Number of grid rows and columns.
    std::uint64_t rowCount = 0;
    std::uint64_t columnCount = 0;
    // Height of each grid row and width of each grid column, in pixels.
    std::vector<int> rowHeights;
    std::vector<int> columnWidths;
    // For a cell that spans several grid slots: the (row, column) slots it covers besides its
    // own. Key = (row of the cell + 1) x 1000 + column of the cell.
    std::map<std::uint64_t, std::vector<std::pair<int, int>>> spans;
    // Cell texts; table detection leaves this empty.
    std::vector<std::string> cellTexts;
    // The table was split out of a cell of another table.
    bool isSubTable = false;
};
