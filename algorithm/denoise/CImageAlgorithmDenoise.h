#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds noise (specks, dots, short dashes) on a page without layout analysis: ink is smeared
// along the text rows, and small or marginal blobs whose ink is sparse and that stand out from
// their vertical neighbourhood are reported. The image is not modified.
class ALGORITHM_API CImageAlgorithmDenoise {
public:
    // sideA, sideB: the two side lengths in pixels of the pages to be processed, in either
    // order. They set the size factor scale and the three scaled limits:
    //  - a side that is not positive: scale 1;
    //  - an A4-shaped page (1.38 < long / short < 1.45): scale = long / 3508;
    //  - otherwise the larger of long / 3508 and short / 2479.
    // smallInkLimit, tallHeight and marginHeight are then round(400, 20, 36 x scale), halves
    // away from zero.
    CImageAlgorithmDenoise(int sideA, int sideB);
    ~CImageAlgorithmDenoise();
    CImageAlgorithmDenoise(const CImageAlgorithmDenoise& other);
    CImageAlgorithmDenoise& operator=(const CImageAlgorithmDenoise& other);

    // Finds the noise of an 8-bit page (one channel, or three BGR) and appends it to the noise
    // list. False for an empty image, with nothing changed.
    bool Excute(cv::Mat& image);

    // Copy of the noise rectangles in pixels of the input image, in the order found.
    std::vector<cv::Rect> GetNoiseRegions() const;

protected:
    // The noise search on a non-empty image.
    bool RecognizeNoise(cv::Mat& image);

    double binaryThreshold;              // grey level above which a pixel is paper
    int smearDistance;                   // pixels along a row; not scaled
    int smallInkLimit;                   // ink pixels below which a short blob is small, scaled
    int tallHeight;                      // pixels from which a blob is tall, scaled
    int marginHeight;                    // highest blob of the margin rule, pixels, scaled
    float scale;                         // page size relative to A4 at 300 dpi
    std::vector<cv::Rect> noiseRegions;  // result, appended by every run
};
