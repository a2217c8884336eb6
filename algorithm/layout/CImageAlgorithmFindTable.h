#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <vector>

#include "frame/AlgorithmExport.h"
#include "layout/TableCellBuildInfo.h"

// Finds ruled tables on a page: their outer rectangles, the rectangles of their cells and an
// image of the detected ruling lines and cell borders. With buildCellInfo it also describes
// each table as a grid of rows and columns (TableCellBuildInfo). The input image is not
// modified. Runs append to the lists, so an object serves one page.
class ALGORITHM_API CImageAlgorithmFindTable {
public:
    // Table index (position in the list GetTables returns) -> that table's cell rectangles.
    using TableCellMap = std::map<std::uint64_t, std::vector<cv::Rect>>;

    // Same as CImageAlgorithmFindTable(false).
    CImageAlgorithmFindTable();
    // buildCellInfo: also build a grid record per table, read through GetTables.
    explicit CImageAlgorithmFindTable(bool buildCellInfo);
    ~CImageAlgorithmFindTable();
    // A copy owns copies of every list and record.
    CImageAlgorithmFindTable(const CImageAlgorithmFindTable& other);
    CImageAlgorithmFindTable& operator=(const CImageAlgorithmFindTable& other);

    // Finds the tables of an 8-bit page (one channel, or three BGR). lineImage is replaced by
    // the drawing of the detected lines and cell borders at the input's size; each table's cells
    // (input pixels) are appended to cellMap under the table's index. False for an empty image,
    // with nothing changed.
    bool Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap);

    // Replaces info with a copy of the grid records and returns a copy of the table rectangles
    // (input pixels), in table-index order.
    std::vector<cv::Rect> GetTables(std::vector<TableCellBuildInfo>& info) const;

protected:
    // The table search on a non-empty image.
    bool FindTables(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap);

    float scale;                                             // input -> work size (long side 1000)
    bool buildCellInfo;                                      // build the grid records
    int lineWidthLimit;                                      // pixels
    int maxJointArea;                                        // pixels, work size
    int jointAlignTolerance;                                 // pixels, work size
    std::vector<TableCellBuildInfo> cellInfos;               // one grid record per table with cells
    std::vector<cv::Rect> tables;                            // table rectangles, input pixels
    std::map<std::uint64_t, std::uint64_t> subTableParents;  // sub-table index -> parent index
};
