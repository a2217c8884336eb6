#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <vector>

#include "denoise/IDenoise.h"
#include "frame/AlgorithmExport.h"

// Noise finding on ordinary document pages, and the common algorithm of every document kind:
// the page layout (tables, cells, content blocks, main body) is analysed first, then every ink
// blob is classed by size and by its place on the page and judged by the region rules for that
// place. The derived strategies of the other document kinds behave the same.
class ALGORITHM_API CDocDenoise : public IDenoise {
public:
    CDocDenoise();
    ~CDocDenoise() override;
    CDocDenoise(const CDocDenoise& other);
    CDocDenoise& operator=(const CDocDenoise& other);

    // Noise rectangles of an 8-bit page (one channel, or three BGR) in input pixels. Empty for
    // an empty image, a scale below 0.001 or a page whose layout cannot be analysed.
    std::vector<cv::Rect> Denoise(cv::Mat& image, float scale) override;

    // Stores the area hidden from the layout analysis; blobs inside it are still judged.
    void SetExcludedRegion(const cv::Rect& region) override;

protected:
    // The region denoisers per place on the page (main, table, header, footer, edge) join
    // these members when the region rules are built.
    float scale;   // size factor of the current run
    cv::Mat grey;  // grey copy of the current page
    // Size limits: the values here are for A4 at 300 dpi; every run recomputes them from these
    // base values for its size factor.
    int maxArea;              // largest blob area considered, dilated pixels
    int maxWidth;             // largest blob width considered, pixels
    int maxHeight;            // largest blob height considered, pixels
    int tinySize;             // pixels
    int tinyInk;              // ink pixels
    int smallInk;             // ink pixels
    int mediumInk;            // ink pixels
    cv::Rect excludedRegion;  // hidden from the layout analysis
    // Layout of the current page.
    cv::Rect mainBody;
    std::vector<cv::Rect> tables;
    std::map<std::uint64_t, std::vector<cv::Rect>> tableCells;
    std::vector<cv::Rect> contents;
    // Blobs whose region rules asked for a second look.
    bool deferPending;
    std::vector<int> deferredLabels;
};
