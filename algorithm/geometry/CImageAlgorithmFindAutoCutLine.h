#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the line along which a scan of two facing pages is split into two page images: a
// vertical line for a landscape scan, a horizontal one for a portrait scan. The host splits the
// image itself.
class ALGORITHM_API CImageAlgorithmFindAutoCutLine {
public:
    CImageAlgorithmFindAutoCutLine();
    ~CImageAlgorithmFindAutoCutLine();
    // A copy owns copies of all three line lists.
    CImageAlgorithmFindAutoCutLine(const CImageAlgorithmFindAutoCutLine& other);
    CImageAlgorithmFindAutoCutLine& operator=(const CImageAlgorithmFindAutoCutLine& other);

    // Finds the cut line of an 8-bit image with one or more channels into cutLine. False for an
    // empty image (nothing changes) or when no cut line is found.
    bool Excute(cv::Mat& image);

    // The cut line (x1, y1, x2, y2) in pixels of the input image; (0, 0, 0, 0) before any run.
    cv::Vec<int, 4> GetAuotCutLine() const;

    // True when the cut is vertical (the scan is at least as wide as it is tall); true before
    // any run.
    bool IsVerticalCutLines() const;

    // Midpoint of the cut line: ((x1 + x2) x 0.5, (y1 + y2) x 0.5), the integer sums converted
    // to float. (0, 0) before any run.
    cv::Point_<float> GetAuotCutLineCenterPoint() const;

protected:
    // The cut-line search on a non-empty image.
    bool FindCutLine(cv::Mat& image);

    cv::Vec<int, 4> cutLine;                       // result, input coordinates
    float scale;                                   // working-image factor (long side 1760 at most)
    bool verticalCutLines;                         // the cut is vertical
    std::vector<cv::Vec<int, 4>> allLines;         // segments found on the page
    std::vector<cv::Vec<int, 4>> verticalLines;    // near-vertical segments of allLines
    std::vector<cv::Vec<int, 4>> horizontalLines;  // near-horizontal segments of allLines
};
