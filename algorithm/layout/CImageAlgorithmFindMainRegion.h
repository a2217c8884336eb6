#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <vector>

#include "frame/AlgorithmExport.h"
#include "layout/FindMainRegionOption.h"

// Analyses the layout of a page: ruled tables and their cells, blocks of content outside the
// table rulings, and the main body (the running text without headers, page numbers and margin
// noise). The option chooses what is looked for. The input image is not modified. Runs append
// tables and content blocks, so an object serves one page.
class ALGORITHM_API CImageAlgorithmFindMainRegion {
public:
    // Table index (position in the list GetTables returns) -> that table's cell rectangles.
    using TableCellMap = std::map<std::uint64_t, std::vector<cv::Rect>>;

    // Same as CImageAlgorithmFindMainRegion(FIND_TABLES_AND_CONTENTS).
    CImageAlgorithmFindMainRegion();
    // option: 0 or negative finds tables only, 1 tables and content blocks, 2 tables and the
    // main body, 3 or more all three.
    explicit CImageAlgorithmFindMainRegion(FindMainRegionOption option);
    ~CImageAlgorithmFindMainRegion();
    CImageAlgorithmFindMainRegion(const CImageAlgorithmFindMainRegion& other);
    CImageAlgorithmFindMainRegion& operator=(const CImageAlgorithmFindMainRegion& other);

    // Analyses an 8-bit page (one channel, or three BGR). lineImage is replaced by the drawing
    // of the tables at the input's size; each table's cells (input pixels) are appended to
    // cellMap under the table's index. False for an empty image, with nothing changed.
    bool Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap);

    // The main body in input pixels: the merged body when merged is true, the body as the
    // detector proposed it otherwise. (0, 0, 0, 0) until a main body is found.
    cv::Rect GetMainBody(bool merged) const;

    // Copy of the table rectangles (input pixels), in table-index order.
    std::vector<cv::Rect> GetTables() const;

    // Copy of the content blocks (input pixels). Stays empty for options 0 and 2.
    std::vector<cv::Rect> GetContents() const;

    // A colour copy of image (a one-channel image is converted grey to BGR; others are copied
    // as they are) with the analysis drawn on it, each item labelled with its index at its
    // bottom-right corner: tables in blue (thickness 2, label scale 2.0), the cells of each
    // table in green (thickness 1, red label, scale 1.0), content blocks in red (thickness 1,
    // scale 0.5). An empty image gives an empty image.
    static cv::Mat Draw(const cv::Mat& image, const std::vector<cv::Rect>& tableList,
                        const TableCellMap& cellMap, const std::vector<cv::Rect>& contentList);

protected:
    // The layout analysis on a non-empty image.
    bool FindRegions(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap);

    int option;                      // the FindMainRegionOption
    float scale;                     // input -> work size (long side 1000)
    bool textVertical;               // the last page's text runs top to bottom
    cv::Rect mainBody;               // merged main body, input pixels
    cv::Rect detectedBody;           // main body as detected, input pixels
    std::vector<cv::Rect> tables;    // table rectangles, input pixels
    std::vector<cv::Rect> contents;  // content blocks, input pixels
};
