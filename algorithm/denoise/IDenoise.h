#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// A noise-finding strategy for one kind of document (Denoise_Type), run by
// CImageAlgorithmFindNoise. A strategy keeps only the working state of its current page.
class ALGORITHM_API IDenoise {
public:
    virtual ~IDenoise();

    // Noise rectangles of a page in pixels of the input image. scale relates the page to A4 at
    // 300 dpi. An empty image gives an empty list.
    virtual std::vector<cv::Rect> Denoise(cv::Mat& image, float scale) = 0;

    // Sets the area the layout analysis of the next pages must ignore (an empty rectangle
    // ignores nothing). This default keeps no region.
    virtual void SetExcludedRegion(const cv::Rect& region);

    // Whether the last Denoise did its work (an empty list can mean "no noise" or "could not
    // look"). This default always succeeds.
    virtual bool Succeeded() const;

protected:
    IDenoise() = default;
    IDenoise(const IDenoise&) = default;
    IDenoise& operator=(const IDenoise&) = default;
};
