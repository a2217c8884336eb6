#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"

// Static image statistics, predicates and geometry helpers shared by the algorithms and
// offered to the host. No state; every function is re-entrant.
//
// Conventions shared by all functions:
//  - An image is *empty* when its data pointer is null, its element count is zero or it has no
//    dimensions. Each function checks this first and answers with its neutral result, leaving
//    its outputs untouched.
//  - Where one channel is needed, a multi-channel image is reduced with the red-first weighting
//    (channel 0 x 0.299 + channel 1 x 0.587 + channel 2 x 0.114); a one-channel image is copied.
//  - Histograms have 256 unit bins over [0, 256) on channel 0.
//  - Angles are in degrees; a positive rotation angle turns the content counter-clockwise on
//    screen.
class ALGORITHM_API CImageAlgorithmCommon {
public:
    // ---- statistics and predicates ----

    // Most frequent grey level (lowest level on ties); 0 for an empty image.
    static int GetMainPixelValue(cv::Mat& image);

    // True when every sample is exactly 0 or 255. False for an empty image. A sample of 128 is
    // not binary. Three-channel images are judged on the blue-first weighted mix of their
    // per-channel deviations.
    static bool IsBinaryImage(cv::Mat image);

    // True when more than 60 % of the pixels have grey level 0..9. False for an empty image.
    static bool IsImageBackBlack(cv::Mat& image);

    // True when the text lines of the page run top to bottom, judged from the row and column
    // ink profiles of the central 80 % of the page. False for an empty or blank image.
    static bool IsImageTextVertical(cv::Mat& image);

    // Kapur maximum-entropy threshold of a one-channel 8-bit image: highThreshold = level,
    // lowThreshold = level / 3. False (outputs untouched) for an empty or multi-channel image.
    static bool AutoGetCannyThreshold(cv::Mat& image, double& highThreshold, double& lowThreshold);

    // dst = lookup of every sample through (i / 255)^gamma x 255, rounded half to even and
    // saturated. An empty source leaves dst untouched. The source must be 8-bit.
    static void GammaTransform(cv::Mat src, cv::Mat& dst, float gamma);

    // Structural similarity with a box window of windowSize x windowSize and an unbiased
    // variance correction N / (N - 1). Returns the mean of the map's first channel and writes
    // the map scaled by 255 to ssimMap (8-bit). Returns 0.0 and leaves ssimMap untouched when
    // an image is empty, the shapes differ, windowSize < 1, K1 or K2 < 0 or dynamicRange < 1.
    // A window of 1 has no variance to correct (N - 1 = 0): it also returns 0.0 and leaves the
    // map untouched.
    // The arithmetic keeps the inputs' depth, so on 8-bit images the squares and products
    // saturate at 255 and the index says little (a random image against its blur scores about
    // 0.999 in 8-bit, about 0.15 in float). Pass CV_32F images for a meaningful index.
    static double SSIM(cv::Mat& imageA, cv::Mat& imageB, cv::Mat& ssimMap, int windowSize = 8,
                       float K1 = 0.01f, float K2 = 0.03f, float dynamicRange = 255.0f);

    // ---- geometry ----

    // Rotates about the image centre by angle degrees (positive: counter-clockwise on screen)
    // onto a white background. Binary images are rotated with nearest-neighbour interpolation,
    // others bilinearly. With expand the result is W' x H' and holds the whole rotated page;
    // without, it has the input's size. Empty input or a non-finite angle gives an empty image.
    // With expand the working canvas is padded enough for any angle, so the result always holds
    // the whole page (nearly square pages near 45 degrees need more than 1.414 x the long side).
    static cv::Mat RotateImage(cv::Mat image, float angle, bool expand);

    // Shifts the content by (dx, dy) pixels (positive: right, down) on a white canvas. With
    // expand the canvas grows by |dx| x |dy| and nothing is lost. When no content would remain
    // the input itself is returned (same pixels, no copy).
    static cv::Mat TranslateImage(cv::Mat image, int dx, int dy, bool expand);

    // Clips a rectangle to an image of the given size; (0, 0, 0, 0) for a degenerate rectangle
    // or size. A rectangle reaching the right (bottom) edge stops one pixel short of it; one that
    // starts at or beyond the right (bottom) edge yields a width (height) <= 0: treat it as empty.
    static cv::Rect GetSafeRectOfImage(cv::Rect& rect, cv::Size& imageSize);

    // Crossing point of the infinite lines through two segments (x1, y1, x2, y2). False, and
    // crossPoint untouched, when both are vertical or their slopes differ by at most 0.01.
    static bool GetCrossPoint(cv::Vec<int, 4>& lineA, cv::Vec<int, 4>& lineB, cv::Point_<float>& crossPoint);

    // Euclidean distance of two points.
    static float GetPointDistance(cv::Point_<float>& pointA, cv::Point_<float>& pointB);

    // True when exactly four corners, given in order around the shape, form a strictly convex
    // quadrilateral.
    static bool IsConvexQuadrilateral(std::vector<cv::Point_<float>>& corners);

    // Replaces groups of segments of nearly the same angle (within angleTolerance degrees) that
    // lie within distanceLimit pixels of one line by one segment spanning each group.
    static void MergeParallelAndClosedLines(std::vector<cv::Vec<int, 4>>& lines, float distanceLimit,
                                            int angleTolerance);

    // Row-wise distance transform: for each sample, the distance along its row to the nearest
    // change of value (0 on ink, i.e. samples of 255; INT_MAX on rows without any change).
    // src: rows x cols continuous 8-bit; dst: rows x cols continuous 32-bit signed, allocated
    // by the caller. Buffers smaller than rows x cols, not continuous or of another depth are
    // left untouched.
    static void sedt2ds(cv::Mat& src, cv::Mat& dst, int rows, int cols);

protected:
    CImageAlgorithmCommon() = default;

    // Two-class maximum-entropy criterion of a 256-bin single-precision histogram split at
    // threshold (natural logarithm). 0 for an empty histogram.
    static float CalculateEntropy(cv::Mat& histogram, int threshold);
};
