#include "internal/HorizontalDilation.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>

namespace algorithm {

namespace {

constexpr uchar kSet = 255;
#if CV_SIMD
constexpr int kLanes = cv::v_uint8::nlanes;
#else
constexpr int kLanes = 1;
#endif

int RoundUpToLanes(int n) { return (n + kLanes - 1) / kLanes * kLanes; }
int RoundDownToLanes(int n) { return n / kLanes * kLanes; }

// to[i] = max(from[i], from[i + shift]) for i in [0, count).
void MaxOfShifted(const uchar* from, int shift, uchar* to, int count) {
    int i = 0;
#if CV_SIMD
    for (; i + kLanes <= count; i += kLanes) {
        cv::v_store(to + i, cv::v_max(cv::vx_load(from + i), cv::vx_load(from + i + shift)));
    }
#endif
    for (; i < count; ++i) to[i] = std::max(from[i], from[i + shift]);
}

}  // namespace

HorizontalDilation::HorizontalDilation(int cols, int halfWidth)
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

void HorizontalDilation::DilateRow(const uchar* src, uchar* dst) {
    std::memcpy(padded_.data() + halfWidth_, src, static_cast<size_t>(cols_));
    Spread(dst);
}

void HorizontalDilation::DilateInkRow(const uchar* grey, uchar threshold, uchar* dst) {
    uchar* inner = padded_.data() + halfWidth_;
    int x = 0;
#if CV_SIMD
    const cv::v_uint8 limit = cv::vx_setall_u8(threshold);
    for (; x + kLanes <= cols_; x += kLanes) cv::v_store(inner + x, cv::vx_load(grey + x) <= limit);
#endif
    for (; x < cols_; ++x) inner[x] = grey[x] <= threshold ? kSet : 0;
    Spread(dst);
}

void HorizontalDilation::SetSpan(int& first, int& end) const {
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
    while (end - kLanes > first && !cv::v_check_any(cv::vx_load(row + end - kLanes) != cv::vx_setzero_u8())) {
        end -= kLanes;
    }
#endif
    while (end > first && row[end - 1] == 0) --end;
}

void HorizontalDilation::Spread(uchar* dst) {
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

void DilateHorizontally(const cv::Mat& binary, cv::Mat& dilated, int halfWidth) {
    CV_Assert(binary.type() == CV_8UC1);
    dilated.create(binary.size(), CV_8UC1);  // keeps binary's buffer when dilated is binary
    HorizontalDilation rows(binary.cols, halfWidth);
    for (int y = 0; y < binary.rows; ++y) rows.DilateRow(binary.ptr<uchar>(y), dilated.ptr<uchar>(y));
}

}  // namespace algorithm
