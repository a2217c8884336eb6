#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the black borders a scanner leaves around a page (and page numbers lying in them) and
// reports them as rectangles; the host paints them out. The input image is not modified.
class ALGORITHM_API CImageAlgorithmRemoveBlackBorder {
public:
    CImageAlgorithmRemoveBlackBorder();
    ~CImageAlgorithmRemoveBlackBorder();
    CImageAlgorithmRemoveBlackBorder(const CImageAlgorithmRemoveBlackBorder& other);
    CImageAlgorithmRemoveBlackBorder& operator=(const CImageAlgorithmRemoveBlackBorder& other);

    // Finds the borders of an 8-bit page with one channel or three (BGR) and appends them to
    // the border list. False for an empty image (nothing changes) or a failed run.
    bool Excute(cv::Mat& image);

    // Copy of the border rectangles in pixels of the input image, in the order found.
    std::vector<cv::Rect> GetBlackBorderRegions() const;

protected:
    // The border search on a non-empty image.
    bool RecognizeBlackBorder(cv::Mat& image);

    int lightThreshold;  // grey level above which a pixel is paper
    float scale;         // page size relative to A4 at 300 dpi
    int darkLimit;       // dark pixels, scaled
    int largeDarkLimit;  // dark pixels, scaled
    int mediumSize;      // pixels, scaled
    int smallSize;       // pixels, scaled
    int thinSize;        // pixels, scaled
    int pageNumSize;     // pixels, scaled
    float marginRatio;   // share of width and height forming the margin band
    int maskDistance;    // distance limit of the near-dark mask, pixels
    int contentLeft;     // content box of the last page, pixels
    int contentRight;
    int contentTop;
    int contentBottom;
    std::vector<cv::Rect> borderRegions;   // result
    std::vector<cv::Rect> pageNumRegions;  // page numbers found in the borders
};
