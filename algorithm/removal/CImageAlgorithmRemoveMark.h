#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds small, mostly elongated dark marks in the margin band of a scanned page (strokes,
// short bars, pairs of marks side by side) and reports them as rectangles; the host cleans
// them. The input image is not modified.
class ALGORITHM_API CImageAlgorithmRemoveMark {
public:
    CImageAlgorithmRemoveMark();
    ~CImageAlgorithmRemoveMark();
    CImageAlgorithmRemoveMark(const CImageAlgorithmRemoveMark& other);
    CImageAlgorithmRemoveMark& operator=(const CImageAlgorithmRemoveMark& other);

    // Sets the size factor rate from the page, derives minDark, maxDark and maskDistance from
    // it and appends the marks of an 8-bit page (one channel, or three BGR) to the mark list.
    // False for an empty image (nothing changes) or when the page is too small for a margin
    // band.
    bool Excute(cv::Mat& image);

    // Copy of the mark rectangles in pixels of the input image, in the order found.
    std::vector<cv::Rect> GetMarkRegions() const;

protected:
    // The mark search on a non-empty image with the limits of this run.
    bool RecognizeMark(cv::Mat& image);

    // Size factor of a page that tolerates cropped and non-A4 scans (single precision):
    //  - an empty image gives 1;
    //  - with rL = long side / 3508 and rS = short side / 2479: an A-series sheet
    //    (1.38 < long / short < 1.45) gives rL;
    //  - otherwise max(rL, rS) when they differ by less than 0.2, else rL when it lies in
    //    (0.9, 1.1), else rS when it lies there, else max(rL, rS) when they differ by less than
    //    0.4, else their mean.
    float ComputeParamRate(cv::Mat& image);

    float rate;          // size factor of the last page
    int lightThreshold;  // grey level above which a pixel is paper
    float marginRatio;   // share of width and height forming the margin band
    int contentLeft;     // content box of the last page, pixels
    int contentRight;
    int contentTop;
    int contentBottom;
    int minDark;                        // fewest dark pixels of a mark: round(200 x rate) after a run
    int maxDark;                        // most dark pixels of a mark: round(3000 x rate) after a run
    int maskDistance;                   // distance limit of the near-dark mask, pixels: 8, or round(8 x rate)
                                        // when rate differs from 1 by more than 0.25
    std::vector<cv::Rect> markRegions;  // result, appended by every run
};
