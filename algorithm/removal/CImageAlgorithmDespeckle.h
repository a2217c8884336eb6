#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds speckles on a scanned page (stains, blots, smudges, stray marks that are not text) and
// reports them as rectangles; the host cleans them. The input image is not modified.
//
// Notes:
//  1. The page is measured at the reference size of 3508 pixels on its long side (A4 at
//     300 dpi); every rectangle is mapped back to pixels of the input (each field divided by the
//     size factor and truncated).
//  2. Rectangles accumulate over runs: a second Excute on the same object appends its findings.
//     A rectangle may be listed twice when two rules find the same group.
//  3. Filled round blots under about 143 reference pixels across are not found (see the .cpp).
class ALGORITHM_API CImageAlgorithmDespeckle {
public:
    CImageAlgorithmDespeckle();
    ~CImageAlgorithmDespeckle();
    CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle& other);
    CImageAlgorithmDespeckle& operator=(const CImageAlgorithmDespeckle& other);

    // Finds the speckles of an 8-bit page with one channel (grey) or three (BGR) and appends them
    // to the list. False, with nothing appended, for an empty image and for other depths or
    // channel counts.
    bool Excute(cv::Mat& image);

    // Copy of the speckle rectangles in pixels of the input image, in the order found (runs in
    // the order they were made).
    std::vector<cv::Rect> GetSpeckleRegions() const;

protected:
    // The speckle search; false for an empty image or one outside the accepted types.
    bool RecognizeSpeckles(cv::Mat& image);

    double lightThreshold;                 // grey level above which a pixel is paper
    int rowGap;                            // reference pixels along a row that join paper to ink
    std::vector<cv::Rect> speckleRegions;  // result
};
