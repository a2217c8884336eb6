#pragma once

// The ruling-line stage of the table searches, shared by table detection and main-region
// detection with their own parameters: the horizontal and vertical rulings of a binary work
// image (ink = 255), their crossings, and the table outlines among the rulings.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

struct RulingParams {
    int verticalLength = 1;      // pixels: shortest vertical ruling kept by the opening
    int horizontalLength = 1;    // pixels: shortest horizontal ruling kept by the opening
    bool widenForJoints = true;  // dilate the rulings across by one pixel on each side before they
                                 // are intersected, so crossings of rulings one pixel apart meet
};

// lineMask = vertical + horizontal rulings (openings of binary with 1 x verticalLength and
// horizontalLength x 1 rectangles; default anchor, constant border); jointMask = their
// crossings. Both empty when binary is empty or not 8-bit one-channel.
void ExtractRulings(const cv::Mat& binary, const RulingParams& params, cv::Mat& lineMask, cv::Mat& jointMask);

struct OutlineParams {
    int minHeight = 1;              // pixels: lower outlines are no tables
    int minJointContours = 4;       // crossings (joint contours, holes included) inside
    double minContourArea = 100.0;  // square pixels
    double polygonTolerance = 3.0;  // pixels, of the polygon approximating an outline
    double minHullFill = 0.9;       // convex-hull area / bounding-box area of a table outline
};

// Appends to tables the bounding boxes of the outer contours of lineMask (in the order found)
// that are large, tall and rectangular enough and hold enough crossings of jointMask.
void FindTableOutlines(const cv::Mat& lineMask, const cv::Mat& jointMask, const OutlineParams& params,
                       std::vector<cv::Rect>& tables);

// Number of contours (outer borders and holes, two-level retrieval) of image inside rect; 0 when
// rect is empty or image is empty.
int CountContours(const cv::Mat& image, const cv::Rect& rect);

}  // namespace algorithm
