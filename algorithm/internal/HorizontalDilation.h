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
        // Passes compute at most a whole number of vectors covering the padded row and read up
        // to window_ samples beyond; one more vector of slack for the last partial vector.
        const size_t length = static_cast<size_t>(RoundUpToLanes(cols_ + 2 * halfWidth_) + window_ + kLanes);
        padded_.assign(length, 0);
        scratchA_.assign(length, 0);
        scratchB_.assign(length, 0);
    }

    // dst[x] = max of src[x - h .. x + h] (samples outside the row count as 0). dst may be src.
    void DilateRow(const uchar* src, uchar* dst) {
        std::memcpy(padded_.data() + halfWidth_, src, static_cast<size_t>(cols_));
        Spread(dst);
    }

    // The dilation of the inverted binarisation of a grey row: a sample is set (255) where
    // grey <= threshold, as cv::threshold with THRESH_BINARY_INV and maxval 255 does for an
    // integer threshold in [0, 255). dst may be grey.
    void DilateInkRow(const uchar* grey, uchar threshold, uchar* dst) {
        uchar* inner = padded_.data() + halfWidth_;
        int x = 0;
#if CV_SIMD
        const cv::v_uint8 limit = cv::vx_setall_u8(threshold);
        for (; x + kLanes <= cols_; x += kLanes) cv::v_store(inner + x, cv::vx_load(grey + x) <= limit);
#endif
        for (; x < cols_; ++x) inner[x] = grey[x] <= threshold ? kSet : 0;
        Spread(dst);
    }

private:
    static constexpr uchar kSet = 255;
#if CV_SIMD
    static constexpr int kLanes = cv::v_uint8::nlanes;
#else
    static constexpr int kLanes = 1;
#endif

    static int RoundUpToLanes(int n) { return (n + kLanes - 1) / kLanes * kLanes; }
    static int RoundDownToLanes(int n) { return n / kLanes * kLanes; }

    // First and one past the last set sample of the row held in padded_, as row positions;
    // first == end when the row has none. Whole vectors are tested, so the span may include a
    // few unset samples at its ends.
    void SetSpan(int& first, int& end) const {
        const uchar* row = padded_.data() + halfWidth_;
        first = 0;
#if CV_SIMD
        while (first + kLanes <= cols_ && !cv::v_check_any(cv::vx_load(row + first) != cv::vx_setzero_u8())) {
            first += kLanes;
        }
#endif
        while (first < cols_ && row[first] == 0) ++first;
        end = cols_;
        if (first == cols_) return;
#if CV_SIMD
        while (end - kLanes > first &&
               !cv::v_check_any(cv::vx_load(row + end - kLanes) != cv::vx_setzero_u8())) {
            end -= kLanes;
        }
#endif
        while (end > first && row[end - 1] == 0) --end;
    }

    // Writes the dilation of the row held in padded_ into dst.
    void Spread(uchar* dst) {
        int first = 0;
        int end = 0;
        SetSpan(first, end);
        // Output pixel x reads padded samples [x, x + window_), that is row samples
        // [x - h, x + h]: only pixels in [first - h, end + h) can be set.
        const int outFirst = std::max(0, first - halfWidth_);
        const int outEnd = std::min(cols_, end + halfWidth_);
        if (outFirst >= outEnd) {
            std::memset(dst, 0, static_cast<size_t>(cols_));
            return;
        }
        // Window maxima are needed at padded positions [outFirst, outEnd + window_ - doubled_).
        // The passes also run up to the last set sample (padded position end + h - 1): beyond
        // it every window maximum is 0, so the samples they read past their range are cleared.
        const int passFirst = RoundDownToLanes(outFirst);
        const int needEnd = std::max(outEnd + window_ - doubled_, end + halfWidth_);
        const int passEnd = passFirst + RoundUpToLanes(needEnd - passFirst);
        const uchar* from = padded_.data();
        uchar* to = scratchA_.data();
        if (doubled_ > 1) {
            std::memset(scratchA_.data() + passEnd, 0, static_cast<size_t>(window_));
            std::memset(scratchB_.data() + passEnd, 0, static_cast<size_t>(window_));
        }
        for (int step = 1; step < doubled_; step *= 2) {
            MaxOfShifted(from + passFirst, step, to + passFirst, passEnd - passFirst);
            from = to;
            to = (to == scratchA_.data()) ? scratchB_.data() : scratchA_.data();
        }
        // from[i] = max of padded samples [i, i + doubled_); pixel x covers padded [x, x + window_).
        std::memset(dst, 0, static_cast<size_t>(outFirst));
        MaxOfShifted(from + outFirst, window_ - doubled_, dst + outFirst, outEnd - outFirst);
        std::memset(dst + outEnd, 0, static_cast<size_t>(cols_ - outEnd));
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
inline void DilateHorizontally(const cv::Mat& binary, cv::Mat& dilated, int halfWidth) {
    CV_Assert(binary.type() == CV_8UC1);
    dilated.create(binary.size(), CV_8UC1);  // keeps binary's buffer when dilated is binary
    HorizontalDilation rows(binary.cols, halfWidth);
    for (int y = 0; y < binary.rows; ++y) rows.DilateRow(binary.ptr<uchar>(y), dilated.ptr<uchar>(y));
}

}  // namespace algorithm
