#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the line along which a scan of two facing pages is split into two page images: a
// vertical line for a landscape scan, a horizontal one for a portrait scan. The host splits the
// image itself.
//
// Three methods are tried in turn: a long straight line near the middle (the gutter or a fold),
// on the grey scan and then on its binarised form; the lightest band of the ink projection in
// the middle fifth of the scan; the midline between the two outer page edges.
class ALGORITHM_API CImageAlgorithmFindAutoCutLine {
public:
    CImageAlgorithmFindAutoCutLine();
    ~CImageAlgorithmFindAutoCutLine();
    // A copy owns copies of all three line lists.
    CImageAlgorithmFindAutoCutLine(const CImageAlgorithmFindAutoCutLine& other);
    CImageAlgorithmFindAutoCutLine& operator=(const CImageAlgorithmFindAutoCutLine& other);

    // Finds the cut line of an 8-bit image with one or more channels into cutLine.
    //
    // Notes:
    //  1. Line and contour work runs on a copy reduced to at most 1760 pixels on its long side;
    //     scale is set to 1760 / long side only for scans larger than that and is kept by later
    //     smaller scans: one object serves one scan.
    //  2. The result runs across the whole scan: (x, 0, x', rows) for a vertical cut,
    //     (0, y, cols, y') for a horizontal one, in pixels of the input image.
    //  3. False for an empty image (nothing changes) or when no method finds a line; cutLine then
    //     keeps its earlier value.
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
    using Lines = std::vector<cv::Vec<int, 4>>;

    // The three methods in turn on a non-empty image (see Excute).
    bool FindCutLine(cv::Mat& image);

    // Grey working copy (blurred; binarised with ink 255 when binarise), reduced to at most 1760
    // pixels on the long side; its long edge contours drawn into outlineMask; the line lists
    // rebuilt from the mask. False for an empty image.
    bool Preprocess(cv::Mat& image, bool binarise, cv::Mat& outlineMask);

    // Preprocess from the blurred grey copy of the scan (the same for both passes, so a run makes
    // it once).
    bool PreprocessBlurred(const cv::Mat& blurredGrey, bool binarise, cv::Mat& outlineMask);

    // allLines = merged straight segments of the mask, sorted into verticalLines and
    // horizontalLines; verticalCutLines from the mask's shape.
    void GetDataAfterPreprocess(cv::Mat& outlineMask);

    // Empties both lists and sorts each segment of lines by its angle in whole degrees: 85 to 95
    // (absolute) vertical, up to 5 (or from 175) horizontal, others dropped.
    void ClassifyLinesVorH(Lines& lines, Lines& vertical, Lines& horizontal);

    // Orders lines by the distance of their integer middle x (byX) or y from reference, nearest
    // first; equal distances keep their order.
    void SortLinesByDistance(cv::Mat& mask, Lines& lines, bool byX, float reference);

    // The first candidate (verticalLines for a vertical cut, else horizontalLines), nearest to
    // reference first, longer than minLength and with its middle less than maxOffset from
    // reference, extended across the mask into line. False, line untouched, when none passes.
    bool FindValidCutLine(cv::Mat& mask, double reference, double& minLength, double& maxOffset,
                          cv::Vec<int, 4>& line);

    // A long line near the middle of the mask; on success line is stored in input coordinates.
    bool FindCutLineByCenterLine(cv::Mat& mask, cv::Vec<int, 4>& line);

    // The middle of the lightest band of the ink profile in the middle fifth of the full-size
    // scan. False when the band is too even (or too light, for a horizontal cut).
    bool FindCutLineByProjection(cv::Mat& image, cv::Vec<int, 4>& line);

    // FindCutLineByProjection on the scan's grey copy.
    bool FindCutLineByProjectionOfGrey(const cv::Mat& grey, cv::Vec<int, 4>& line);

    // The midline between the outer page edges (an image border standing in for one missing
    // edge). False when neither edge is found.
    bool FindCutLineByOuterContour(cv::Mat& mask, cv::Vec<int, 4>& line);

    // line extended across the mask: from its crossing with y = 0 to its crossing with y = rows
    // (vertical), or from x = 0 to x = cols; a missing crossing gives (0, 0).
    cv::Vec<int, 4> FindCrossCutLine(cv::Mat& mask, cv::Vec<int, 4>& line, bool vertical);

    cv::Vec<int, 4> cutLine;                       // result, input coordinates
    float scale;                                   // working-image factor (long side 1760 at most)
    bool verticalCutLines;                         // the cut is vertical
    std::vector<cv::Vec<int, 4>> allLines;         // segments found on the page
    std::vector<cv::Vec<int, 4>> verticalLines;    // near-vertical segments of allLines
    std::vector<cv::Vec<int, 4>> horizontalLines;  // near-horizontal segments of allLines
};
