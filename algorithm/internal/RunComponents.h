#pragma once

// Connected components of a sparse binary image from its runs, without a label image.
//
// A page-sized 32-bit label image is the largest cost of labelling a page in which little is
// set (margin components, the pieces of a cut border shadow): writing it, and the page faults of
// a fresh one. Here the set runs of each row are joined with the runs of the row above that touch
// them (8-connectivity) by union-find, so the work follows the number of runs, not of pixels;
// a component's mask is painted from its runs when it is asked for.
//
// Labels are numbered as OpenCV's default 8-connectivity labelling numbers them: OpenCV labels
// 2 x 2 blocks in raster order of the blocks, so a component's label follows the first block (by
// block row, then block column) that holds one of its pixels. Two components never share a block
// (any two pixels of a 2 x 2 block touch), so the order is strict.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

class RunComponents {
public:
    // Components of the nonzero pixels of an 8-bit one-channel image (8-connectivity).
    explicit RunComponents(const cv::Mat& binary);

    // Number of labels, background 0 included, as cv::connectedComponentsWithStats counts them.
    int Count() const { return stats_.rows; }

    // One row per label in the layout of cv::connectedComponentsWithStats (CC_STAT_LEFT, TOP,
    // WIDTH, HEIGHT, AREA; 32-bit). The background of an image without zeros gets area 0 and a
    // box of negative width and height.
    const cv::Mat& Stats() const { return stats_; }

    // A window-sized 8-bit mask, 255 where component label (>= 1) lies inside window: what
    // (labels(window) == label) gives on OpenCV's label image. Empty for a window outside the
    // image or an unknown label.
    cv::Mat ComponentMask(int label, const cv::Rect& window) const;

private:
    struct Run {
        int y;
        int first;  // first set column
        int last;   // last set column (inclusive)
    };

    cv::Size size_;
    std::vector<Run> runs_;           // ordered by label, then as found (row by row)
    std::vector<size_t> firstRunOf_;  // runs of label l: [firstRunOf_[l], firstRunOf_[l + 1])
    cv::Mat stats_;
};

// Stats of RunComponents(binary) into stats; returns the number of labels.
int ComponentBoxesByRuns(const cv::Mat& binary, cv::Mat& stats);

}  // namespace algorithm
