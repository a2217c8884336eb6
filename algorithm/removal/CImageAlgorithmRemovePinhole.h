#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds punch holes (binding holes) on a scanned page and reports them as circles; the host
// fills them. The input image is not modified.
class ALGORITHM_API CImageAlgorithmRemovePinhole {
public:
    CImageAlgorithmRemovePinhole();
    ~CImageAlgorithmRemovePinhole();
    CImageAlgorithmRemovePinhole(const CImageAlgorithmRemovePinhole& other);
    CImageAlgorithmRemovePinhole& operator=(const CImageAlgorithmRemovePinhole& other);

    // Finds the holes of an 8-bit page. False for an empty image (nothing changes) or a failed
    // run.
    bool Excute(cv::Mat& image);

    // Copy of the holes found: (centre x, centre y, radius) in pixels of the input image.
    std::vector<cv::Point3_<float>> GetPinholeRegions() const;

protected:
    // The hole search on a non-empty image.
    bool RecognizePinhole(cv::Mat& image);

    std::vector<cv::Point3_<float>> pinholes;  // result
    float scale;                               // page size relative to A4 at 300 dpi
};
