#pragma once

// Connected components of a binary image with their bounding boxes and areas, as
// cv::connectedComponentsWithStats gives them, without its centroids.
//
// cv::connectedComponentsWithStats spends about as long on its statistics as on the labelling:
// it accumulates the centroid sums pixel by pixel in double precision. The margin searches use
// only the boxes and areas; here the labels come from cv::connectedComponents (the same labelling
// algorithm, so the same label numbers) and the boxes and areas from one pass over the binary
// image that handles a run of set (or unset) samples at once, reading one label per run.

#include <opencv2/core.hpp>

namespace algorithm {

// Labels the nonzero pixels of an 8-bit one-channel image (8-connectivity, 32-bit labels) and
// fills stats with one row per label (background 0 included) in the layout of
// cv::connectedComponentsWithStats: CC_STAT_LEFT, CC_STAT_TOP, CC_STAT_WIDTH, CC_STAT_HEIGHT,
// CC_STAT_AREA, 32-bit integers. Returns the number of labels. A label without pixels (only the
// background of an image without zeros) gets area 0 and a box of negative width and height.
int LabelComponentsWithBoxes(const cv::Mat& binary, cv::Mat& labels, cv::Mat& stats);

}  // namespace algorithm
