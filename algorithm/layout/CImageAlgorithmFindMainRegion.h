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
    // Grey (input reduced to a long side of 1000, turned a quarter counter-clockwise when the
    // text runs vertically) and binary work images (ink 255: threshold 240 on a black-and-white
    // page, Otsu otherwise). Sets scale and textVertical. False for an empty image.
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary);
    // Table outlines among the rulings of the closed binary work image (vertical rulings of at
    // least rows / 15, horizontal of at least cols / 10), in the order found. False for an empty
    // or multi-channel image.
    bool FindTableOuterRects(cv::Mat& closedBinary, cv::Mat& lineMask, cv::Mat& jointMask,
                             std::vector<cv::Rect>& tableList);
    // Cells of each table (the window around each closed region with more than two crossings);
    // lineMask becomes the drawing of the table outlines and cell borders. False for empty masks.
    bool FindTableCells(cv::Mat& lineMask, cv::Mat& jointMask, std::vector<cv::Rect>& tableList,
                        TableCellMap& workCells);
    // Content blocks of the content image (ink without the table rulings): row-smeared blobs
    // large and inky enough. False for an empty or multi-channel image.
    bool FindContents(cv::Mat& contentImage, std::vector<cv::Rect>& blockList);
    // Maps the run's work rectangles to input pixels and appends them to tables, cellMap and
    // contents (content blocks grown by one work pixel on each side).
    void Postprocess(cv::Mat& image, std::vector<cv::Rect>& workTables, std::vector<cv::Rect>& workBlocks,
                     TableCellMap& workCells, TableCellMap& cellMap);

    // Main-body selection (the steps of MainBodySelector), in work pixels.
    // Blocks of the content image for the main-body search (median-cleaned, smeared along rows).
    bool FindContentsForMainBody(cv::Mat& contentImage, std::vector<cv::Rect>& blockList);
    // The detector's body (detected) and the body merged from the candidates it overlaps
    // (merged); the last tableCount candidates are tables. False when the detector has no body.
    bool FindMainBody(cv::Mat& grey, cv::Mat& binary, std::vector<cv::Rect>& candidates, int tableCount,
                      cv::Rect& detected, cv::Rect& merged);
    // The part of block X (overlapping the body in I) that belongs to the body; empty when none.
    cv::Rect GetFromIntersectContent(cv::Mat& binary, cv::Rect X, cv::Rect I);
    // Whether block X (ink n; view is the binary inside X) holds real content, not a lone speck.
    bool IsValidContent(cv::Mat& binary, cv::Mat& view, cv::Rect X, int n);
    // Whether block X (ink n, centre P) is an isolated page number at the foot of the page.
    bool IsPageNumContent(cv::Mat& binary, cv::Rect X, int n, cv::Point P);
    // Whether block X (centre P) is a running header line standing alone near the top.
    bool IsHeaderContent(cv::Mat& binary, cv::Rect X, int n, cv::Point P);
    // Maps both bodies to input pixels and stores them in mainBody and detectedBody.
    void RestoreMainBodyRatio(cv::Mat& image, cv::Rect merged, cv::Rect detected);
    // Stretches rect to cover at least 15 % ... 85 % of a page of the given size (width,
    // height); unchanged when either has a non-positive side.
    static void ExpandSmallIntialMainBody(cv::Rect& rect, cv::Size size);

    // A work rectangle in input pixels: scaled back, turned back for vertical text, cut so that
    // it ends before the right and bottom edges; (0, 0, 0, 0) when a side is not positive.
    cv::Rect ToInput(const cv::Rect& work, const cv::Size& inputSize) const;

    int option;                      // the FindMainRegionOption
    float scale;                     // input -> work size (long side 1000)
    bool textVertical;               // the last page's text runs top to bottom
    cv::Rect mainBody;               // merged main body, input pixels
    cv::Rect detectedBody;           // main body as detected, input pixels
    std::vector<cv::Rect> tables;    // table rectangles, input pixels
    std::vector<cv::Rect> contents;  // content blocks, input pixels
};
