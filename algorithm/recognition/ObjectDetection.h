#pragma once

// Detector boxes shared by the stamp, illustration and handwriting detectors, and the single-pass
// detection of the stamp and illustration detectors.

#include <opencv2/core.hpp>

#include <vector>

#include "recognition/NetworkInput.h"

class NetHolder;

namespace algorithm {

// Box of a detection row on an image of width x height pixels: the fractions scaled and rounded
// half away from zero, then widened to the right by 20 (40 on portrait pages) and downwards by
// 40 (20 on portrait pages), cut one pixel short of the right and bottom edges when it would
// reach them, and its top-left corner clamped to 0.
cv::Rect DetectionBox(const DetectionRow& row, int width, int height, bool portraitPage);

// The four corners of an axis-parallel box as a 4 x 1 matrix of 32-bit integer points:
// top-left, top-right, bottom-right, bottom-left, inclusive pixel coordinates.
cv::Mat Quadrilateral(const cv::Rect& box);

// Runs a 600 x 820 detector once on the page and lists the boxes of class 1 scoring above 0.6,
// in the detector's order. Clears the list first. False for an empty page, an empty network or a
// failed inference (the list then stays empty); true otherwise, also when nothing is found.
bool DetectObjectsOnce(NetHolder& network, const cv::Mat& page, std::vector<cv::Mat>& quadrilaterals);

}  // namespace algorithm
