#pragma once

#include <opencv2/core.hpp>

#include <map>
#include <vector>

#include "frame/AlgorithmExport.h"

// Measures the skew of a scanned page's text lines.
//
// Angle convention: degrees, measured from the x axis towards the y axis of the image (x right,
// y down), so a text line that descends to the right has a positive angle. Rotating the page by
// the measured angle with CImageAlgorithmCommon::RotateImage straightens it.
//
// Method: each text line is smeared into a horizontal bar; every bar large enough votes the
// angle of its minimum-area rectangle into half-degree bins; the fullest bin (nearest to zero on
// ties) is averaged.
class ALGORITHM_API CImageAlgorithmDeskew {
public:
    CImageAlgorithmDeskew();
    ~CImageAlgorithmDeskew();
    CImageAlgorithmDeskew(const CImageAlgorithmDeskew&) = default;
    CImageAlgorithmDeskew& operator=(const CImageAlgorithmDeskew&) = default;

    // Measures the skew of an 8-bit page with 1, 3 (BGR) or 4 (BGRA) channels into skewAngle.
    // False for an empty image or when no bar qualifies (skewAngle then keeps its value).
    bool Excute(cv::Mat& image);

    // Skew of the last successful run in degrees; 0.0 before any.
    float GetSkewAngle();

    // Mean angle of the long straight segments of a binary page (white paper), in degrees.
    // 0 for an empty image or a page without a qualifying segment.
    static float CalcSkewAngleByLines(cv::Mat& image);

    // Folded angle of the minimum-area rectangle of all ink of a grey page, in degrees
    // (in [-45, 45)). 0 for an empty image or a page without ink.
    static float CalcSkewAngleByRect(cv::Mat& image);

protected:
    // Angle bins: key = the angle in hundredths of a degree truncated to a multiple of 50
    // (with -1 for (-0.5, 0)); value = the folded angles that fell into the bin.
    using AngleLevels = std::map<int, std::vector<float>>;

    bool ComputeSkewAngle(cv::Mat& image, float& angle);
    bool Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary, cv::Mat& smeared);
    bool GetAngleLevelFromBlock(cv::Mat& smeared, AngleLevels& angleLevels);
    void ComputeSkewByAngleLevel(AngleLevels& angleLevels, float& angle);

    float scale;      // page size relative to A4 at 300 dpi: max(rows, cols) / 3508
    float skewAngle;  // degrees
};
