#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the four corners of the sheet of paper inside a scan that shows the scanner bed around
// it, so that the host can cut the page out or correct its perspective.
//
// Two ways are tried in turn: the corners of one long, closed, rectangle-like outline (taken
// directly when the outline is an upright rectangle, otherwise from corner features on the
// outline), then the crossings of the four outermost straight page edges, an image border standing
// in for a missing edge.
class ALGORITHM_API CImageAlgorithmFindOuterContour {
public:
    CImageAlgorithmFindOuterContour();
    ~CImageAlgorithmFindOuterContour();
    CImageAlgorithmFindOuterContour(const CImageAlgorithmFindOuterContour& other);
    CImageAlgorithmFindOuterContour& operator=(const CImageAlgorithmFindOuterContour& other);

    // Finds the page corners of an 8-bit image with one or more channels.
    //
    // Notes:
    //  1. The corners go into outerPoints in the order top-left, top-right, bottom-right,
    //     bottom-left, in pixels of the input image. A run appends to the list or replaces its
    //     contents and never clears it: one object serves one page.
    //  2. True when the list holds four corners after the outline search, or when the edge-line
    //     search gives a convex quadrilateral.
    //  3. False for an empty image (nothing changes), when no horizontal or no vertical page edge
    //     is found, and when the edge corners are not convex (they stay in the list).
    //  4. Images too small for the corner features (under about 170 pixels on the long side) skip
    //     that step instead of raising an error.
    bool Excute(cv::Mat& image);

    // Copy of the corners found: top-left, top-right, bottom-right, bottom-left. Empty before any
    // run that found corners.
    std::vector<cv::Point_<float>> GetOuterPoints() const;

protected:
    using Contours = std::vector<std::vector<cv::Point>>;

    // The corner search on a non-empty image (see Excute).
    bool ExcuteFinding(cv::Mat& image);

    // Grey copy, blur, edges and their closing; the outline mask of the long contours; the corners
    // of the best outline when there is one. False for an empty image.
    bool Preprocess(cv::Mat& image, cv::Mat& outlineMask);

    // Draws every long contour of closedEdges into outlineMask (input size, 255 on black) and
    // picks as bestIndex the longest nearly closed, rectangle-like contour spanning at least 40 %
    // of the shorter side both ways (-1 when none).
    void FindLargeContour(cv::Mat& closedEdges, Contours& contours, int& bestIndex, cv::Mat& outlineMask);

    // Corners of contour bestIndex into outerPoints: the rectangle's own corners when it is
    // upright and clean, otherwise corner features nearest to the image corners, pushed outward,
    // when they are convex and cover more than 90 % of the outline. False only for an empty image
    // or an index outside the list.
    bool FindCornersFromMaxContour(cv::Mat& image, Contours& contours, int bestIndex);

    // The outermost straight edge on each side of the outline mask; a missing side becomes the
    // image border. False when there is no horizontal or no vertical edge at all.
    bool FindOuterFourLines(cv::Mat& outlineMask, cv::Vec<int, 4>& top, cv::Vec<int, 4>& bottom,
                            cv::Vec<int, 4>& left, cv::Vec<int, 4>& right);

    // Appends the crossings of the four edges, clamped to the image, as top-left, top-right,
    // bottom-right, bottom-left. False for an empty image.
    bool GetOuterCrossPoints(cv::Mat& image, cv::Vec<int, 4>& top, cv::Vec<int, 4>& bottom,
                             cv::Vec<int, 4>& left, cv::Vec<int, 4>& right);

    std::vector<cv::Point_<float>> outerPoints;
};
