#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Finds the round binding holes (punch holes) of a scanned page and reports them as circles; the
// host fills or cleans them. The input image is not modified.
//
// Notes:
//  1. A hole is a closed contour of the page's Otsu binarisation whose point count, enclosing
//     radius and roundness lie within limits scaled to the page, and whose enclosing disc is
//     mostly dark. At 300 dpi (A4, scale 1) the radius lies between 30 and 80 pixels.
//  2. Each run replaces the list; the circles come in the order of the page's two-level contour
//     list (outer boundaries, each followed by its holes).
//  3. The inside of a bold round letter ("o", "O") of hole size may be taken for a hole.
class ALGORITHM_API CImageAlgorithmRemovePinhole {
public:
    CImageAlgorithmRemovePinhole();
    ~CImageAlgorithmRemovePinhole();
    CImageAlgorithmRemovePinhole(const CImageAlgorithmRemovePinhole& other);
    CImageAlgorithmRemovePinhole& operator=(const CImageAlgorithmRemovePinhole& other);

    // Finds the holes of an 8-bit page with one channel (grey) or three (BGR) and replaces the
    // list with them. False, with the list and scale unchanged, for an empty image and for other
    // depths or channel counts.
    bool Excute(cv::Mat& image);

    // Copy of the holes found: (centre x, centre y, radius) in pixels of the input image.
    std::vector<cv::Point3_<float>> GetPinholeRegions() const;

protected:
    // The hole search; false for an empty image or one outside the accepted types.
    bool RecognizePinhole(cv::Mat& image);

    // Circles of the closed contours of binary (8-bit one channel, paper 255, ink and holes 0)
    // with minPoints <= point count <= maxPoints, minRadius <= enclosing radius <= maxRadius,
    // radius variance below maxVariance and a disc dark enough for scale (see the .cpp). Empty for
    // an empty or multi-channel image.
    std::vector<cv::Point3_<float>> FindCircles(cv::Mat& binary, int minPoints, int maxPoints,
                                                int maxVariance, int minRadius, int maxRadius);

    // Sample variance (n - 1 in the denominator) of the distances of the points from centre,
    // single precision. NaN for fewer than two points, which fails every "below" test.
    static float ComputeVariance(const std::vector<cv::Point>& points, const cv::Point2f& centre);

    std::vector<cv::Point3_<float>> pinholes;  // result
    float scale;                               // page size relative to A4 at 300 dpi, at most 1
};
