#include "internal/CannyEdges.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "internal/GreyConversion.h"

namespace algorithm {
namespace {

// tan(22.5 degrees) in 15-bit fixed point, rounded as OpenCV's Canny has it.
constexpr int kTan22Fixed = 13573;
constexpr int kTanShift = 15;
// tan(67.5) - tan(22.5) = 2 in the same fixed point.
constexpr int kTan67Step = 1 << (kTanShift + 1);

// Sobel aperture and Gaussian side of the routes compared with OpenCV's (pixels).
constexpr int kSobelAperture = 3;
constexpr int kBlurSide = 3;
// The 3 x 3 Gaussian sums 16ths of the samples (weights 1 2 1 by 1 2 1) and rounds half up.
constexpr int kBlurHalf = 8;
constexpr int kBlurShift = 4;

// Rows of a colour page converted to grey by one call of the colour conversion.
constexpr int kGreyBandRows = 64;
// Rows before the one asked for that a grey band keeps (the blur reads one row above, and a row
// is asked for after the row below it).
constexpr int kGreyKeptRows = 2;

// Samples of the search map: the search marks candidates and seeds, the edge image keeps 255 for
// the samples marked kEdge (kEdge >> 1 = 1, negated to 255) and 0 for the others.
constexpr uchar kCandidate = 0;
constexpr uchar kNotEdge = 1;
constexpr uchar kEdge = 2;

// 16-bit lanes of a vector.
constexpr int kLanes16 = 8;

// A stage is asked for rows in increasing order, at most three consecutive rows at a time, so a
// ring of four rows never overwrites a row still in use.
constexpr int kRingRows = 4;
int RingSlot(int y) { return y & (kRingRows - 1); }

// Mirrored index without repeating the edge sample (BORDER_REFLECT_101) for one step outside.
int Reflect101(int i, int n) {
    if (n == 1) return 0;
    if (i < 0) return -i;
    if (i >= n) return 2 * n - 2 - i;
    return i;
}

// The rows of a one-channel 8-bit image, read in place.
class ImageRows {
public:
    explicit ImageRows(const cv::Mat& image) : image_(image) {}
    const uchar* Row(int y) const { return image_.ptr<uchar>(y); }

private:
    const cv::Mat& image_;
};

// The red-first grey rows of an 8-bit page of 3 or 4 channels, converted a band of rows at a time
// into a buffer that keeps the last rows of the band before.
class ConvertedGreyRows {
public:
    explicit ConvertedGreyRows(const cv::Mat& page)
        : page_(page), band_(kGreyBandRows + kGreyKeptRows, page.cols, CV_8UC1) {}

    // Row y; the rows from y - kGreyKeptRows to y stay valid until a later row is asked for.
    const uchar* Row(int y) {
        if (y < first_ || y >= end_) Load(y);
        return band_.ptr<uchar>(y - first_);
    }

private:
    void Load(int y) {
        const int first = std::max(0, y - kGreyKeptRows);
        const int end = std::min(page_.rows, first + band_.rows);
        int convertFrom = first;
        if (first >= first_ && first < end_) {
            // The rows already converted move to the top of the band.
            const int kept = end_ - first;
            std::memmove(band_.ptr<uchar>(0), band_.ptr<uchar>(first - first_),
                         static_cast<size_t>(kept) * band_.step[0]);
            convertFrom = end_;
        }
        if (convertFrom < end) {
            cv::Mat target = band_.rowRange(convertFrom - first, end - first);
            cv::cvtColor(page_.rowRange(convertFrom, end), target, cv::COLOR_RGB2GRAY);
        }
        first_ = first;
        end_ = end;
    }

    const cv::Mat& page_;
    cv::Mat band_;  // continuous: rows move with one memmove
    int first_ = 0;
    int end_ = 0;
};

// The rows of a grey source blurred by the 3 x 3 Gaussian with a mirrored border, in the fixed
// point of OpenCV's 8-bit Gaussian: (sum of the 1 2 1 x 1 2 1 weighted samples + 8) / 16.
template <class Source>
class BlurredRows {
public:
    BlurredRows(Source& source, int rows, int cols)
        : source_(source),
          rows_(rows),
          cols_(cols),
          ring_(kRingRows, cols, CV_8UC1),
          vertical_(static_cast<size_t>(cols) + 2) {
        std::fill(std::begin(held_), std::end(held_), -1);
    }

    const uchar* Row(int y) {
        const int slot = RingSlot(y);
        if (held_[slot] != y) {
            Blur(y, ring_.ptr<uchar>(slot));
            held_[slot] = y;
        }
        return ring_.ptr<uchar>(slot);
    }

private:
    void Blur(int y, uchar* out) {
        // The row below is asked for first: a converted source may move its band for it.
        const uchar* below = source_.Row(Reflect101(y + 1, rows_));
        const uchar* centre = source_.Row(y);
        const uchar* above = source_.Row(Reflect101(y - 1, rows_));
        uint16_t* v = vertical_.data() + 1;
        const int cols = cols_;
        int x = 0;
#if CV_SIMD128
        for (; x + kLanes16 <= cols; x += kLanes16) {
            const cv::v_uint16x8 a = cv::v_load_expand(above + x);
            const cv::v_uint16x8 c = cv::v_load_expand(centre + x);
            const cv::v_uint16x8 b = cv::v_load_expand(below + x);
            cv::v_store(v + x, a + (c << 1) + b);
        }
#endif
        for (; x < cols; ++x) {
            v[x] = static_cast<uint16_t>(above[x] + 2 * centre[x] + below[x]);
        }
        v[-1] = v[Reflect101(-1, cols)];
        v[cols] = v[Reflect101(cols, cols)];
        x = 0;
#if CV_SIMD128
        const cv::v_uint16x8 half = cv::v_setall_u16(kBlurHalf);
        for (; x + kLanes16 <= cols; x += kLanes16) {
            const cv::v_uint16x8 sum =
                cv::v_load(v + x - 1) + (cv::v_load(v + x) << 1) + cv::v_load(v + x + 1);
            cv::v_pack_store(out + x, (sum + half) >> kBlurShift);
        }
#endif
        for (; x < cols; ++x) {
            out[x] = static_cast<uchar>((v[x - 1] + 2 * v[x] + v[x + 1] + kBlurHalf) >> kBlurShift);
        }
    }

    Source& source_;
    int rows_;
    int cols_;
    cv::Mat ring_;
    int held_[kRingRows];
    std::vector<uint16_t> vertical_;
};

// Gradient of one row: Sobel dx and dy (3 x 3, border samples repeated) and their L1 magnitude.
class RowGradient {
public:
    explicit RowGradient(int cols)
        : cols_(cols),
          columnSum_(static_cast<size_t>(cols) + 2),
          columnDiff_(static_cast<size_t>(cols) + 2) {}

    // Gradient of the row whose smoothed neighbours are above, centre and below.
    void Compute(const uchar* above, const uchar* centre, const uchar* below, int16_t* dx, int16_t* dy,
                 int16_t* magnitude) {
        int16_t* sum = columnSum_.data();
        int16_t* diff = columnDiff_.data();
        const int cols = cols_;
        int x = 0;
#if CV_SIMD128
        for (; x + kLanes16 <= cols; x += kLanes16) {
            const cv::v_int16x8 a = cv::v_reinterpret_as_s16(cv::v_load_expand(above + x));
            const cv::v_int16x8 c = cv::v_reinterpret_as_s16(cv::v_load_expand(centre + x));
            const cv::v_int16x8 b = cv::v_reinterpret_as_s16(cv::v_load_expand(below + x));
            cv::v_store(sum + x + 1, a + (c << 1) + b);
            cv::v_store(diff + x + 1, b - a);
        }
#endif
        for (; x < cols; ++x) {
            sum[x + 1] = static_cast<int16_t>(above[x] + 2 * centre[x] + below[x]);
            diff[x + 1] = static_cast<int16_t>(below[x] - above[x]);
        }
        sum[0] = sum[1];
        diff[0] = diff[1];
        sum[cols + 1] = sum[cols];
        diff[cols + 1] = diff[cols];
        x = 0;
#if CV_SIMD128
        for (; x + kLanes16 <= cols; x += kLanes16) {
            const cv::v_int16x8 gx = cv::v_load(sum + x + 2) - cv::v_load(sum + x);
            const cv::v_int16x8 gy =
                cv::v_load(diff + x) + (cv::v_load(diff + x + 1) << 1) + cv::v_load(diff + x + 2);
            cv::v_store(dx + x, gx);
            cv::v_store(dy + x, gy);
            cv::v_store(magnitude + x, cv::v_reinterpret_as_s16(cv::v_abs(gx) + cv::v_abs(gy)));
        }
#endif
        for (; x < cols; ++x) {
            const int gx = sum[x + 2] - sum[x];
            const int gy = diff[x] + 2 * diff[x + 1] + diff[x + 2];
            dx[x] = static_cast<int16_t>(gx);
            dy[x] = static_cast<int16_t>(gy);
            magnitude[x] = static_cast<int16_t>(std::abs(gx) + std::abs(gy));
        }
    }

private:
    int cols_;
    std::vector<int16_t> columnSum_;
    std::vector<int16_t> columnDiff_;
};

// Marks one row of the search map: samples that are not local maxima of the magnitude along the
// gradient, or not above low, are no edge; the others are candidates, and seeds (already edges,
// queued for the growth) above high. above, row and below have a readable sample on each side.
class MaximaMarker {
public:
    MaximaMarker(int cols, int low, int high) : cols_(cols), low_(low), high_(high) {}

    void Mark(const int16_t* above, const int16_t* row, const int16_t* below, const int16_t* dx,
              const int16_t* dy, int y, uchar* map, std::vector<cv::Point>& seeds) const {
        int x = 0;
#if CV_SIMD128
        x = MarkVectors(above, row, below, dx, dy, y, map, seeds);
#endif
        for (; x < cols_; ++x) map[x] = MarkSample(above, row, below, dx, dy, x, y, seeds);
    }

private:
    uchar MarkSample(const int16_t* above, const int16_t* row, const int16_t* below, const int16_t* dx,
                     const int16_t* dy, int x, int y, std::vector<cv::Point>& seeds) const {
        const int m = row[x];
        if (m <= low_) return kNotEdge;
        const int gx = dx[x];
        const int gy = dy[x];
        const int ax = std::abs(gx);
        const int ay = std::abs(gy) << kTanShift;
        const int tan22 = ax * kTan22Fixed;
        bool maximum;
        if (ay < tan22) {
            maximum = m > row[x - 1] && m >= row[x + 1];
        } else if (ay > tan22 + ax * kTan67Step) {
            maximum = m > above[x] && m >= below[x];
        } else {
            const int s = (gx ^ gy) < 0 ? -1 : 1;
            maximum = m > above[x - s] && m > below[x + s];
        }
        if (!maximum) return kNotEdge;
        if (m <= high_) return kCandidate;
        seeds.emplace_back(x, y);
        return kEdge;
    }

#if CV_SIMD128
    // The same marks eight samples at a time, as far as whole vectors reach; returns where the
    // samples left for MarkSample begin. The direction classes compare |dy| << 15 with
    // |dx| x tan in 32-bit lanes, as the scalar test does.
    int MarkVectors(const int16_t* above, const int16_t* row, const int16_t* below, const int16_t* dx,
                    const int16_t* dy, int y, uchar* map, std::vector<cv::Point>& seeds) const {
        using cv::v_int16x8;
        using cv::v_int32x4;
        // Magnitudes are 0 .. 2040: thresholds beyond 16 bits compare alike when clamped.
        const v_int16x8 low = cv::v_setall_s16(static_cast<int16_t>(std::clamp(low_, -32768, 32767)));
        const v_int16x8 high = cv::v_setall_s16(static_cast<int16_t>(std::clamp(high_, -32768, 32767)));
        const v_int16x8 tan22 = cv::v_setall_s16(static_cast<int16_t>(kTan22Fixed));
        const v_int16x8 zero = cv::v_setzero_s16();
        const v_int16x8 notEdge = cv::v_setall_s16(kNotEdge);
        const v_int16x8 candidate = cv::v_setall_s16(kCandidate);
        const v_int16x8 edge = cv::v_setall_s16(kEdge);
        int x = 0;
        for (; x + kLanes16 <= cols_; x += kLanes16) {
            const v_int16x8 m = cv::v_load(row + x);
            const v_int16x8 aboveLow = m > low;
            if (!cv::v_check_any(aboveLow)) {
                std::memset(map + x, kNotEdge, kLanes16);
                continue;
            }
            const v_int16x8 gx = cv::v_load(dx + x);
            const v_int16x8 gy = cv::v_load(dy + x);
            const v_int16x8 ax = cv::v_reinterpret_as_s16(cv::v_abs(gx));
            const v_int16x8 ay = cv::v_reinterpret_as_s16(cv::v_abs(gy));
            v_int32x4 t22a, t22b, axa, axb, aya, ayb;
            cv::v_mul_expand(ax, tan22, t22a, t22b);
            cv::v_expand(ax, axa, axb);
            cv::v_expand(ay, aya, ayb);
            aya = cv::v_shl<kTanShift>(aya);
            ayb = cv::v_shl<kTanShift>(ayb);
            const v_int32x4 t67a = t22a + cv::v_shl<kTanShift + 1>(axa);
            const v_int32x4 t67b = t22b + cv::v_shl<kTanShift + 1>(axb);
            const v_int16x8 horizontal = cv::v_pack(aya < t22a, ayb < t22b);
            const v_int16x8 vertical = cv::v_pack(aya > t67a, ayb > t67b);
            const v_int16x8 alongRow = (m > cv::v_load(row + x - 1)) & (m >= cv::v_load(row + x + 1));
            const v_int16x8 alongColumn = (m > cv::v_load(above + x)) & (m >= cv::v_load(below + x));
            const v_int16x8 falling = (m > cv::v_load(above + x - 1)) & (m > cv::v_load(below + x + 1));
            const v_int16x8 rising = (m > cv::v_load(above + x + 1)) & (m > cv::v_load(below + x - 1));
            const v_int16x8 sameSign = (gx ^ gy) >= zero;
            const v_int16x8 maximum =
                cv::v_select(horizontal, alongRow,
                             cv::v_select(vertical, alongColumn, cv::v_select(sameSign, falling, rising)));
            const v_int16x8 kept = aboveLow & maximum;
            const v_int16x8 seed = kept & (m > high);
            const v_int16x8 marks = cv::v_select(kept, cv::v_select(seed, edge, candidate), notEdge);
            cv::v_store_low(map + x, cv::v_pack_u(marks, marks));
            if (cv::v_check_any(seed)) {
                for (int k = 0; k < kLanes16; ++k)
                    if (map[x + k] == kEdge) seeds.emplace_back(x + k, y);
            }
        }
        return x;
    }
#endif

    int cols_;
    int low_;
    int high_;
};

// Grows the edges from the seeds through 8-connected candidates; samples off the image's outer
// rows and columns reach their neighbours by fixed offsets.
void GrowEdges(cv::Mat& map, std::vector<cv::Point>& stack) {
    const int rows = map.rows;
    const int cols = map.cols;
    const ptrdiff_t step = static_cast<ptrdiff_t>(map.step[0]);
    struct Neighbour {
        int dx, dy;
        ptrdiff_t offset;
    };
    const Neighbour neighbours[] = {{-1, -1, -step - 1}, {0, -1, -step},  {1, -1, -step + 1},
                                    {-1, 0, -1},         {1, 0, 1},       {-1, 1, step - 1},
                                    {0, 1, step},        {1, 1, step + 1}};
    while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        if (p.x > 0 && p.y > 0 && p.x < cols - 1 && p.y < rows - 1) {
            uchar* at = map.ptr<uchar>(p.y) + p.x;
            for (const Neighbour& n : neighbours) {
                if (at[n.offset] == kCandidate) {
                    at[n.offset] = kEdge;
                    stack.emplace_back(p.x + n.dx, p.y + n.dy);
                }
            }
            continue;
        }
        const int top = std::max(p.y - 1, 0);
        const int bottom = std::min(p.y + 1, rows - 1);
        const int left = std::max(p.x - 1, 0);
        const int right = std::min(p.x + 1, cols - 1);
        for (int y = top; y <= bottom; ++y) {
            uchar* line = map.ptr<uchar>(y);
            for (int x = left; x <= right; ++x) {
                if (line[x] == kCandidate) {
                    line[x] = kEdge;
                    stack.emplace_back(x, y);
                }
            }
        }
    }
}

// The edges of the smoothed rows (Smoothed::Row(y) in increasing y, three at a time) into edges.
template <class Smoothed>
void TraceEdges(Smoothed& smoothed, int rows, int cols, double lowThreshold, double highThreshold,
                cv::Mat& edges) {
    if (lowThreshold > highThreshold) std::swap(lowThreshold, highThreshold);
    const int low = cvFloor(lowThreshold);
    const int high = cvFloor(highThreshold);
    edges.create(rows, cols, CV_8UC1);

    // Magnitudes of three rows with a zero sample on each side, a zero row for the rows outside
    // the image; gradients of the two rows the thinning may need.
    const size_t padded = static_cast<size_t>(cols) + 2;
    std::vector<int16_t> magnitudes(4 * padded, 0);
    const int16_t* outside = magnitudes.data() + 3 * padded + 1;
    const auto magnitude = [&](int y) { return magnitudes.data() + static_cast<size_t>(y % 3) * padded + 1; };
    std::vector<int16_t> gradients(4 * static_cast<size_t>(cols));
    const auto dx = [&](int y) {
        return gradients.data() + static_cast<size_t>(y & 1) * 2 * static_cast<size_t>(cols);
    };
    const auto dy = [&](int y) { return dx(y) + cols; };
    RowGradient gradient(cols);
    const MaximaMarker marker(cols, low, high);
    std::vector<cv::Point> seeds;

    for (int y = 0; y <= rows; ++y) {
        if (y < rows) {
            const uchar* below = smoothed.Row(std::min(y + 1, rows - 1));
            const uchar* centre = smoothed.Row(y);
            const uchar* above = smoothed.Row(std::max(y - 1, 0));
            gradient.Compute(above, centre, below, dx(y), dy(y), magnitude(y));
        }
        if (y == 0) continue;
        const int at = y - 1;
        marker.Mark(at > 0 ? magnitude(at - 1) : outside, magnitude(at), y < rows ? magnitude(y) : outside,
                    dx(at), dy(at), at, edges.ptr<uchar>(at), seeds);
    }
    GrowEdges(edges, seeds);

    for (int y = 0; y < rows; ++y) {
        uchar* line = edges.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x) line[x] = static_cast<uchar>(-(line[x] >> 1));
    }
}

}  // namespace

void CannyEdges(const cv::Mat& grey, cv::Mat& edges, double lowThreshold, double highThreshold) {
    if (grey.empty()) {
        edges.release();
        return;
    }
    if (grey.type() != CV_8UC1) {
        cv::Canny(grey, edges, lowThreshold, highThreshold, kSobelAperture, false);
        return;
    }
    ImageRows rows(grey);
    TraceEdges(rows, grey.rows, grey.cols, lowThreshold, highThreshold, edges);
}

void BlurredGreyCannyEdges(const cv::Mat& page, cv::Mat& edges, double lowThreshold, double highThreshold) {
    if (page.empty()) {
        edges.release();
        return;
    }
    const int channels = page.channels();
    if (page.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4)) {
        cv::Mat grey = MakeRedFirstGreyCopy(page);
        cv::GaussianBlur(grey, grey, cv::Size(kBlurSide, kBlurSide), 0.0, 0.0, cv::BORDER_REFLECT_101);
        cv::Canny(grey, edges, lowThreshold, highThreshold, kSobelAperture, false);
        return;
    }
    if (channels == 1) {
        ImageRows grey(page);
        BlurredRows<ImageRows> blurred(grey, page.rows, page.cols);
        TraceEdges(blurred, page.rows, page.cols, lowThreshold, highThreshold, edges);
        return;
    }
    ConvertedGreyRows grey(page);
    BlurredRows<ConvertedGreyRows> blurred(grey, page.rows, page.cols);
    TraceEdges(blurred, page.rows, page.cols, lowThreshold, highThreshold, edges);
}

}  // namespace algorithm
