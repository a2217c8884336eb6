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

    // One row per label of (x, y) centroids in the layout of cv::connectedComponentsWithStats
    // (64-bit floats): the exact integer sums of the pixels' columns and rows divided by the
    // area, as OpenCV divides them, so the values are the same to the last bit. A label without
    // pixels (the background of a fully set image) gets 0 / 0.
    cv::Mat Centroids() const;

    // Label of the pixel at p: what OpenCV's label image holds there (0 for a background pixel
    // and for a point outside the image). A binary search among the runs of p's row.
    int LabelAt(const cv::Point& p) const;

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
    unsigned long long backgroundSumX_ = 0;  // column and row sums of the background's pixels
    unsigned long long backgroundSumY_ = 0;
    std::vector<Run> runs_;              // ordered by label, then as found (row by row)
    std::vector<size_t> firstRunOf_;     // runs of label l: [firstRunOf_[l], firstRunOf_[l + 1])
    std::vector<Run> rowRuns_;           // the same runs row by row, left to right
    std::vector<int> rowRunLabel_;       // label of each of rowRuns_
    std::vector<size_t> firstRunOfRow_;  // runs of row y: [firstRunOfRow_[y], firstRunOfRow_[y + 1])
    cv::Mat stats_;
};

// Stats of RunComponents(binary) into stats; returns the number of labels.
int ComponentBoxesByRuns(const cv::Mat& binary, cv::Mat& stats);

// Stats and centroids of RunComponents(binary), as cv::connectedComponentsWithStats gives them
// with 8-connectivity and 32-bit labels; returns the number of labels.
int ComponentStatsByRuns(const cv::Mat& binary, cv::Mat& stats, cv::Mat& centroids);

}  // namespace algorithm
