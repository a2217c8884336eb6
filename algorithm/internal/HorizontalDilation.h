#pragma once

// Horizontal dilation of 8-bit rows by a (2h + 1) x 1 rectangle anchored at its centre, with the
// image border treated as empty: the same result as cv::dilate with that kernel and
// BORDER_CONSTANT, but row by row through small row buffers, so that a row can be dilated in
// place and a thresholded row can be dilated without a full-size intermediate image.
//
// Method: the row is copied into a buffer with h empty samples on each side. Doubling passes
// m[i] = max(m[i], m[i + s]) for s = 1, 2, 4, ... turn it into the maximum over windows of w
// samples, w the largest power of two not above 2h + 1; two such windows, at x and at
// x + 2h + 1 - w, cover the window of 2h + 1 samples of pixel x. A row without any set sample
// is written empty directly.

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace algorithm {

class HorizontalDilation {
public:
    // Dilation of rows of cols samples by a rectangle of 2 x halfWidth + 1 samples (halfWidth >= 0).
    HorizontalDilation(int cols, int halfWidth)
        : cols_(std::max(0, cols)), halfWidth_(std::max(0, halfWidth)), window_(2 * halfWidth_ + 1) {
        doubled_ = 1;
        while (doubled_ <= window_ / 2) doubled_ *= 2;
        // Every pass computes span_ samples (a whole number of vectors covering the padded row);
        // reads reach at most window_ samples beyond, which stay empty.
        span_ = RoundUpToLanes(cols_ + 2 * halfWidth_);
        const size_t length = static_cast<size_t>(span_ + window_ + kLanes);
        padded_.assign(length, 0);
        scratchA_.assign(length, 0);
        scratchB_.assign(length, 0);
    }

    // dst[x] = max of src[x - h .. x + h] (samples outside the row count as 0). dst may be src.
    void DilateRow(const uchar* src, uchar* dst) {
        uchar* inner = padded_.data() + halfWidth_;
        std::memcpy(inner, src, static_cast<size_t>(cols_));
        Spread(AnySet(inner), dst);
    }

    // The dilation of the inverted binarisation of a grey row: a sample is set (255) where
    // grey <= threshold, as cv::threshold with THRESH_BINARY_INV and maxval 255 does for an
    // integer threshold in [0, 255). dst may be grey.
    void DilateInkRow(const uchar* grey, uchar threshold, uchar* dst) {
        uchar* inner = padded_.data() + halfWidth_;
        int x = 0;
        bool any = false;
#if CV_SIMD
        const cv::v_uint8 limit = cv::vx_setall_u8(threshold);
        cv::v_uint8 seen = cv::vx_setzero_u8();
        for (; x + kLanes <= cols_; x += kLanes) {
            const cv::v_uint8 ink = cv::vx_load(grey + x) <= limit;
            seen = seen | ink;
            cv::v_store(inner + x, ink);
        }
        any = cv::v_check_any(seen);
#endif
        for (; x < cols_; ++x) {
            inner[x] = grey[x] <= threshold ? kSet : 0;
            any = any || inner[x] != 0;
        }
        Spread(any, dst);
    }

private:
    static constexpr uchar kSet = 255;
#if CV_SIMD
    static constexpr int kLanes = cv::v_uint8::nlanes;
#else
    static constexpr int kLanes = 1;
#endif

    static int RoundUpToLanes(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

    bool AnySet(const uchar* row) const {
        int x = 0;
#if CV_SIMD
        cv::v_uint8 seen = cv::vx_setzero_u8();
        for (; x + kLanes <= cols_; x += kLanes) seen = seen | cv::vx_load(row + x);
        if (cv::v_check_any(seen != cv::vx_setzero_u8())) return true;
#endif
        for (; x < cols_; ++x) {
            if (row[x] != 0) return true;
        }
        return false;
    }

    // Writes the dilation of padded_ (row already in place) into dst.
    void Spread(bool any, uchar* dst) {
        if (!any) {
            std::memset(dst, 0, static_cast<size_t>(cols_));
            return;
        }
        const uchar* from = padded_.data();
        uchar* to = scratchA_.data();
        for (int step = 1; step < doubled_; step *= 2) {
            MaxOfShifted(from, step, to, span_);
            from = to;
            to = (to == scratchA_.data()) ? scratchB_.data() : scratchA_.data();
        }
        // from[i] = max of padded samples [i, i + doubled_); pixel x covers padded [x, x + window_).
        MaxOfShifted(from, window_ - doubled_, dst, cols_);
    }

    // to[i] = max(from[i], from[i + shift]) for i in [0, count).
    static void MaxOfShifted(const uchar* from, int shift, uchar* to, int count) {
        int i = 0;
#if CV_SIMD
        for (; i + kLanes <= count; i += kLanes) {
            cv::v_store(to + i, cv::v_max(cv::vx_load(from + i), cv::vx_load(from + i + shift)));
        }
#endif
        for (; i < count; ++i) to[i] = std::max(from[i], from[i + shift]);
    }

    int cols_;
    int halfWidth_;
    int window_;   // 2 x halfWidth_ + 1
    int doubled_;  // largest power of two <= window_
    int span_;
    std::vector<uchar> padded_;  // h empty samples, the row, empty samples
    std::vector<uchar> scratchA_;
    std::vector<uchar> scratchB_;
};

// binary dilated horizontally by a (2 x halfWidth + 1) x 1 rectangle into dilated (8-bit
// one-channel), as cv::dilate does with BORDER_CONSTANT: the border is empty. A region of
// interest is dilated as an image of its own (BORDER_ISOLATED); its parent is not read. dilated
// may be binary itself.
inline void DilateHorizontally(const cv::Mat& binary, cv::Mat& dilated, int halfWidth) {
    CV_Assert(binary.type() == CV_8UC1);
    dilated.create(binary.size(), CV_8UC1);  // keeps binary's buffer when dilated is binary
    HorizontalDilation rows(binary.cols, halfWidth);
    for (int y = 0; y < binary.rows; ++y) rows.DilateRow(binary.ptr<uchar>(y), dilated.ptr<uchar>(y));
}

}  // namespace algorithm
