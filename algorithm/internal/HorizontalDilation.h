#pragma once

// Horizontal dilation of 8-bit rows by a (2h + 1) x 1 rectangle anchored at its centre, with the
// image border treated as empty: the same result as cv::dilate with that kernel and
// BORDER_CONSTANT, but row by row through small row buffers, so that a row can be dilated in
// place and a thresholded row can be dilated without a full-size intermediate image.
//
// Method: the row is copied into a buffer with h empty samples on each side. Doubling passes
// m[i] = max(m[i], m[i + s]) for s = 1, 2, 4, ... turn it into the maximum over windows of w
// samples, w the largest power of two not above 2h + 1; two such windows, at x and at
// x + 2h + 1 - w, cover the window of 2h + 1 samples of pixel x. The passes only run over the
// part of the row that the set (nonzero) samples can reach; the rest of the row is written empty
// directly, as is a row without any set sample.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

class HorizontalDilation {
public:
    // Dilation of rows of cols samples by a rectangle of 2 x halfWidth + 1 samples (halfWidth >= 0).
    HorizontalDilation(int cols, int halfWidth);

    // dst[x] = max of src[x - h .. x + h] (samples outside the row count as 0). dst may be src.
    void DilateRow(const uchar* src, uchar* dst);

    // The dilation of the inverted binarisation of a grey row: a sample is set (255) where
    // grey <= threshold, as cv::threshold with THRESH_BINARY_INV and maxval 255 does for an
    // integer threshold in [0, 255). dst may be grey.
    void DilateInkRow(const uchar* grey, uchar threshold, uchar* dst);

private:
    // First and one past the last set sample of the row held in padded_, as row positions;
    // first == end when the row has none. Whole vectors are tested, so the span may include a
    // few unset samples at its ends.
    void SetSpan(int& first, int& end) const;

    // Writes the dilation of the row held in padded_ into dst.
    void Spread(uchar* dst);

    int cols_;
    int halfWidth_;
    int window_;                 // 2 x halfWidth_ + 1
    int doubled_;                // largest power of two <= window_
    std::vector<uchar> padded_;  // h empty samples, the row, empty samples
    std::vector<uchar> scratchA_;
    std::vector<uchar> scratchB_;
};

// binary dilated horizontally by a (2 x halfWidth + 1) x 1 rectangle into dilated (8-bit
// one-channel), as cv::dilate does with BORDER_CONSTANT: the border is empty. A region of
// interest is dilated as an image of its own (BORDER_ISOLATED); its parent is not read. dilated
// may be binary itself.
void DilateHorizontally(const cv::Mat& binary, cv::Mat& dilated, int halfWidth);

}  // namespace algorithm
