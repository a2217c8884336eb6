#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds isolated specks on a page and reports them as rectangles; the host cleans them. The
// input image is not modified.
class ALGORITHM_API CImageAlgorithmDespeckle {
public:
    CImageAlgorithmDespeckle();
    ~CImageAlgorithmDespeckle();
    CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle& other);
    CImageAlgorithmDespeckle& operator=(const CImageAlgorithmDespeckle& other);

    // Finds the specks of an 8-bit page with one channel or three (BGR). False for an empty
    // image (nothing changes) or a failed run.
    bool Excute(cv::Mat& image);

    // Copy of the speck rectangles in pixels of the input image, in the order found.
    std::vector<cv::Rect> GetSpeckleRegions() const;

protected:
    // The speck search on a non-empty image.
    bool RecognizeSpeckles(cv::Mat& image);

    double lightThreshold;                 // grey level above which a pixel is paper
    int rowGap;                            // pixels
    std::vector<cv::Rect> speckleRegions;  // result
};
