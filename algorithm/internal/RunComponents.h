#pragma once

// Boxes and areas of the connected components of a sparse binary image without a label image.
//
// The pieces of a cut border shadow are few, but their mask can be as large as the page; only
// their boxes and areas are needed. Labelling such a mask with cv::connectedComponents writes a
// page-sized 32-bit label image (and a fresh one costs page faults). Here the set runs of each
// row are joined with the runs of the row above that touch them (8-connectivity) by union-find,
// so the work follows the number of runs, not of pixels.
//
// Labels are numbered as OpenCV's default 8-connectivity labelling numbers them: OpenCV labels
// 2 x 2 blocks in raster order of the blocks, so a component's label follows the first block (by
// block row, then block column) that holds one of its pixels. Two components never share a block
// (any two pixels of a 2 x 2 block touch), so the order is strict.

#include <opencv2/core.hpp>

namespace algorithm {

// Components of the nonzero pixels of an 8-bit one-channel image (8-connectivity) as
// cv::connectedComponentsWithStats numbers and measures them with its default algorithm: stats
// gets one row per label (background 0 included), CC_STAT_LEFT, CC_STAT_TOP, CC_STAT_WIDTH,
// CC_STAT_HEIGHT, CC_STAT_AREA, 32-bit integers. Returns the number of labels. The background of
// an image without zeros gets area 0 and a box of negative width and height.
int ComponentBoxesByRuns(const cv::Mat& binary, cv::Mat& stats);

}  // namespace algorithm
