#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the four corners of the sheet of paper inside a scan that shows the scanner bed around
// it, so that the host can cut the page out or correct its perspective.
class ALGORITHM_API CImageAlgorithmFindOuterContour {
public:
    CImageAlgorithmFindOuterContour();
    ~CImageAlgorithmFindOuterContour();
    CImageAlgorithmFindOuterContour(const CImageAlgorithmFindOuterContour& other);
    CImageAlgorithmFindOuterContour& operator=(const CImageAlgorithmFindOuterContour& other);

    // Finds the page corners of an 8-bit image with one or more channels and appends them to
    // outerPoints. False for an empty image (nothing changes) or when no page outline is found.
    bool Excute(cv::Mat& image);

    // Copy of the corners found, in pixels of the input image: top-left, top-right,
    // bottom-right, bottom-left. Empty before any successful run.
    std::vector<cv::Point_<float>> GetOuterPoints() const;

protected:
    // The corner search on a non-empty image.
    bool ExcuteFinding(cv::Mat& image);

    std::vector<cv::Point_<float>> outerPoints;
};
