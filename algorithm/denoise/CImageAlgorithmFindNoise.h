#pragma once

#include <opencv2/core.hpp>

#include <map>
#include <memory>
#include <vector>

#include "denoise/Denoise_Type.h"
#include "denoise/IDenoise.h"
#include "frame/AlgorithmExport.h"

// Finds noise on a page with the strategy for its kind of document (Denoise_Type), which
// analyses the layout first so that content, tables and the main body are spared. The image is
// not modified. Each successful run replaces the noise list.
class ALGORITHM_API CImageAlgorithmFindNoise {
public:
    // sideA, sideB: the two side lengths in pixels of the pages to be processed, in either
    // order. They set the size factor scale:
    //  - a side that is not positive: scale 1;
    //  - an A4-shaped page (1.38 < long / short < 1.45): scale = long / 3508;
    //  - otherwise whichever of long / 3508 and short / 2479 is nearer to 1 (short / 2479 on
    //    equal distance).
    // Creates one strategy per document kind 0 to 4.
    CImageAlgorithmFindNoise(int sideA, int sideB);
    ~CImageAlgorithmFindNoise();
    // A copy has the noise list and scale of the original and strategies of its own (strategies
    // keep only the working state of their current page).
    CImageAlgorithmFindNoise(const CImageAlgorithmFindNoise& other);
    CImageAlgorithmFindNoise& operator=(const CImageAlgorithmFindNoise& other);

    // Hands excluded (an area the layout analysis must ignore; empty ignores nothing) and the
    // page to the strategy for type and replaces the noise list with its findings.
    // False for an empty image or a type without strategy (anything but 0 to 4), and when the
    // strategy failed (an error inside it, or a page it could not analyse); the noise list is
    // then unchanged.
    bool Excute(cv::Mat& image, cv::Rect& excluded, Denoise_Type type);

    // Copy of the noise rectangles of the last successful run, in pixels of the input image.
    std::vector<cv::Rect> GetNoiseRegions() const;

protected:
    std::map<Denoise_Type, std::unique_ptr<IDenoise>> strategies;  // one per document kind
    std::vector<cv::Rect> noiseRegions;                            // result of the last run
    float scale;                                                   // page size relative to A4
};
