#pragma once

// Ink counts of rectangles of a binary image (ink = any nonzero sample, paper = 0) in constant
// time per rectangle, through an integral image of 0/1 samples. Counting ones instead of the
// 0/255 samples keeps the sums of a whole A4 page at 300 dpi (8.7 million pixels) inside 32 bits.
//
// The integral is a snapshot: an image changed after construction is not seen. Loops that erase
// ink while they count (the joint filter of the table search) count on the live image instead
// (CountInk below).

#include <opencv2/core.hpp>

namespace algorithm {

class InkIntegral {
public:
    // Integral of binary (8-bit one-channel; nonzero samples are ink). An empty or other image
    // gives an integral of an empty image: every count is 0.
    explicit InkIntegral(const cv::Mat& binary);

    // Size of the image the integral was built from.
    cv::Size ImageSize() const { return size_; }
    bool Empty() const { return size_.width <= 0 || size_.height <= 0; }

    // Number of ink samples inside rect clipped to the image; 0 when the clipped rectangle is
    // empty.
    int Count(const cv::Rect& rect) const;

private:
    cv::Size size_;
    cv::Mat sums_;  // (rows + 1) x (cols + 1), CV_32S
};

// Number of ink (nonzero) samples of binary inside rect clipped to the image, counted on the
// image as it is now; 0 for an empty image or clipped rectangle.
int CountInk(const cv::Mat& binary, const cv::Rect& rect);

}  // namespace algorithm
