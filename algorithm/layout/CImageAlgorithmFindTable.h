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
    // The steps of a run, in the order Excute uses them. Work images are 8-bit one-channel at the
    // work size (long side 1000 pixels) with ink = 255; rectangles are in work pixels unless said
    // otherwise. Each step answers an empty input with false (or no output) and changes nothing.

    // grey = the page in grey at the work size (area interpolation when shrinking, bilinear when
    // growing); binary = grey at or below 240 (a binary page) or 235 (others) as ink. Sets
    // scale. Pages with 4 channels are taken as BGRA; other channel counts and depths give an
    // empty binary image (nothing is found on them).
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary);
    // lineMask = rulings of binary at least max(1, long side / 25) long, jointMask = their
    // crossings, both filtered (FilterTableMask, FilterTableJoints); appends the table outlines
    // sorted by their top edge (stable). False for an empty or multi-channel binary image.
    bool FindTableOuterRects(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask,
                             std::vector<cv::Rect>& tableList);
    // Erases filled blobs (solid blocks, dense text, pictures) from lineMask and jointMask: a
    // component larger than 10 x 10 whose box is more than 20 % mask pixels, unless it spans more
    // than a third of the page both ways.
    bool FilterTableMask(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask);
    // Keeps the joints that look like line crossings: small, not elongated, isolated along at
    // least one axis or set in a sparse neighbourhood of lines. Removed joints are erased from
    // jointMask at once and from lineMask at the end.
    bool FilterTableJoints(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask);

    // For each table of tableList (those present at the call): mends its rulings, traces its
    // cells, resolves nested cells and stores the cells under the table's position in workCells.
    // A cell tiled by other cells becomes a sub-table appended to tableList (its parent is
    // recorded in subTableParents). The outlines and cell borders are added to lineMask.
    bool FindTableCells(cv::Mat& binary, std::vector<cv::Rect>& tableList, cv::Mat& lineMask,
                        cv::Mat& jointMask, TableCellMap& workCells);
    // The rulings of one table (lineView) with short gaps between neighbouring crossings of
    // jointView closed; an empty image when the table has no small crossing.
    cv::Mat ConnectBreakLine(cv::Mat& jointView, cv::Mat& lineView, cv::Mat& binaryView);
    // Draws into mended the straight line between consecutive points of one row (horizontal) or
    // column when the strip between them is partly but not completely covered by lineView.
    bool ConnectNeighborJoints(cv::Mat& lineView, std::vector<cv::Point>& points, cv::Mat& mended,
                               bool horizontal);
    // Appends the cells of the table at region (mended has region's size) and draws them and the
    // table's outline into cellCanvas.
    void ExtractCellsFromTableLines(cv::Mat& mended, cv::Rect region, cv::Mat& cellCanvas, cv::Mat& jointView,
                                    std::vector<cv::Rect>& cells);
    // Removes cells that lie inside (or mostly inside) other cells from cells and cellCanvas;
    // a cell tiled by two or more others is appended to split, followed by its tiles.
    void FilterTableCells(cv::Mat& cellCanvas, std::vector<cv::Rect>& cells, std::vector<cv::Rect>& split);
    // Scales the work tables and their cells back to image pixels, appends the tables to tables
    // and the cells to cellMap under the tables' positions in tables.
    void Postprocess(cv::Mat& image, std::vector<cv::Rect>& workTables, TableCellMap& workCells,
                     TableCellMap& cellMap);

    float scale;                                             // input -> work size (long side 1000)
    bool buildCellInfo;                                      // build the grid records
    int lineWidthLimit;                                      // pixels
    int maxJointArea;                                        // pixels, work size
    int jointAlignTolerance;                                 // pixels, work size
    std::vector<TableCellBuildInfo> cellInfos;               // one grid record per table with cells
    std::vector<cv::Rect> tables;                            // table rectangles, input pixels
    std::map<std::uint64_t, std::uint64_t> subTableParents;  // sub-table index -> parent index
};
