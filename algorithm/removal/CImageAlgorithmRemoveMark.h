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

    // Blurred grey copy (content box black), dark image and near-dark mask of the page; sets the
    // content box. False for an unusable page or one without a content box.
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& dark, cv::Mat& nearDark);

    // Computes the content box of grey (the page without its margin band) into the four outputs
    // and paints it black. False, nothing painted, when the box has no area.
    bool ProcessCenterRegion(cv::Mat& grey, int& left, int& right, int& top, int& bottom);

    // Location test of a component box R on a page of the given size: R lies in the margin band
    // in a way a mark can (not a band along a whole edge, not a strip touching an edge beside
    // the content box). False when R or the size has a non-positive dimension.
    bool AtRightLocation(const cv::Rect& R, const cv::Size& size);

    // Height / width of the minimum-area rectangle of the first contour of mask inside R (the
    // [-90, 0) angle convention), and its angle folded into [-45, 45) degrees. 0 (angle 0) when
    // there is no contour or the rectangle has no width.
    float ComputeHWScale(const cv::Mat& mask, const cv::Rect& R, float& angle);

    // True when the mark holds at least 80% of the dark pixels of a window reaching one length
    // beyond it on both sides of its long axis (darkCount: its own dark pixels).
    bool AnalysisProbableMarkNeighbor(const cv::Mat& dark, const cv::Rect& R, int darkCount);

    // Appends R to candidates when it holds about half of the dark pixels around it, above and
    // below or (when alone there) left and right: a mark with a partner of similar size.
    void AnalysisOppisiteMarks(const cv::Mat& dark, const cv::Rect& R, int darkCount,
                               std::vector<cv::Rect>& candidates);

    // Pairs candidates lying one above the other or side by side within distance pixels and
    // appends each pair's bounding box to the mark list; unpaired candidates are dropped.
    void MergeOppisiteMarks(const std::vector<cv::Rect>& candidates, int distance);

    // Row and column fill ratios of a binary region (the same measure as the border search).
    bool ComputeReduceVal(const cv::Mat& region, int height, int width, float& rowFill, float& columnFill);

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
