#include "internal/AreaReduction.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace algorithm {
namespace {

// One weighted tap: output position, source position, weight.
struct AreaTap {
    int source;
    int target;
    float weight;
};

// The taps of one axis, ordered by target and then source, with the weights OpenCV computes: a
// cell of `cell` source samples (the reduction's inverse), a partial first and last sample
// weighted by the part covered, ignoring slivers of at most 1e-3.
std::vector<AreaTap> AxisTaps(int sourceSize, int targetSize, double cell) {
    constexpr double kSliver = 1e-3;
    std::vector<AreaTap> taps;
    taps.reserve(static_cast<size_t>(sourceSize) * 2);
    for (int t = 0; t < targetSize; ++t) {
        const double start = t * cell;
        const double end = start + cell;
        const double width = std::min(cell, sourceSize - start);
        int first = static_cast<int>(std::ceil(start));
        int last = static_cast<int>(std::floor(end));
        last = std::min(last, sourceSize - 1);
        first = std::min(first, last);
        if (first - start > kSliver)
            taps.push_back({first - 1, t, static_cast<float>((first - start) / width)});
        for (int s = first; s < last; ++s) taps.push_back({s, t, static_cast<float>(1.0 / width)});
        if (end - last > kSliver)
            taps.push_back({last, t, static_cast<float>(std::min(std::min(end - last, 1.0), width) / width)});
    }
    return taps;
}

// The column taps regrouped per output column, each padded to the same number of taps with
// weight 0 on its first source sample: adding a zero product to the non-negative sum changes
// nothing, so the sums are OpenCV's, but the loop has a fixed shape and no scattered writes.
struct ColumnCells {
    int taps = 0;               // taps per output column
    std::vector<int> source;    // [column * taps + k]
    std::vector<float> weight;  // [column * taps + k]
};

ColumnCells GroupByColumn(const std::vector<AreaTap>& taps, int cols) {
    std::vector<int> count(static_cast<size_t>(cols), 0);
    for (const AreaTap& tap : taps) ++count[static_cast<size_t>(tap.target)];
    ColumnCells cells;
    cells.taps = *std::max_element(count.begin(), count.end());
    const size_t size = static_cast<size_t>(cols) * static_cast<size_t>(cells.taps);
    cells.source.assign(size, -1);
    cells.weight.assign(size, 0.0f);
    std::fill(count.begin(), count.end(), 0);
    for (const AreaTap& tap : taps) {
        const size_t at = static_cast<size_t>(tap.target) * static_cast<size_t>(cells.taps) +
                          static_cast<size_t>(count[static_cast<size_t>(tap.target)]++);
        cells.source[at] = tap.source;
        cells.weight[at] = tap.weight;
    }
    for (size_t column = 0; column < static_cast<size_t>(cols); ++column) {
        const size_t first = column * static_cast<size_t>(cells.taps);
        for (size_t k = 1; k < static_cast<size_t>(cells.taps); ++k)
            if (cells.source[first + k] < 0) cells.source[first + k] = cells.source[first];
    }
    return cells;
}

// Source rows reduced horizontally four at a time: the four rows are interleaved sample by
// sample, so each tap of an output column reads the four rows' samples with one load and weights
// them with one product, a lane per row. Every lane performs the scalar steps of OpenCV's sum (the
// first product, then each further product added in tap order, in single precision), so each
// row's sums are the ones a row-by-row pass gives.
class RowBlockReducer {
public:
    static constexpr int kRows = 4;

    RowBlockReducer(const cv::Mat& src, const ColumnCells& cells, int cols)
        : src_(src),
          cells_(cells),
          cols_(cols),
          interleaved_(static_cast<size_t>(src.cols) * kRows),
          lanes_(static_cast<size_t>(cols) * kRows),
          rows_(static_cast<size_t>(cols) * kRows) {}

    // The horizontal reduction of source row y (cols_ sums). Rows are asked for in ascending
    // order; a block of four is reduced when a row outside the current block is asked for.
    const float* Row(int y) {
        if (first_ < 0 || y < first_ || y >= first_ + kRows) ReduceBlock(y);
        return rows_.data() + static_cast<size_t>(y - first_) * static_cast<size_t>(cols_);
    }

private:
    void Interleave(int first) {
        const uchar* row[kRows];
        for (int i = 0; i < kRows; ++i) row[i] = src_.ptr<uchar>(std::min(first + i, src_.rows - 1));
        uchar* out = interleaved_.data();
        int x = 0;
#if CV_SIMD128
        for (; x + 16 <= src_.cols; x += 16)
            cv::v_store_interleave(out + kRows * x, cv::v_load(row[0] + x), cv::v_load(row[1] + x),
                                   cv::v_load(row[2] + x), cv::v_load(row[3] + x));
#endif
        for (; x < src_.cols; ++x)
            for (int i = 0; i < kRows; ++i) out[kRows * x + i] = row[i][x];
    }

    template <int Taps>
    void SumColumns(int taps) {
        const int count = Taps > 0 ? Taps : taps;
        const int* index = cells_.source.data();
        const float* weight = cells_.weight.data();
        const uchar* samples = interleaved_.data();
        float* out = lanes_.data();
        for (int x = 0; x < cols_; ++x, index += count, weight += count) {
#if CV_SIMD128
            cv::v_float32x4 sum = Samples(samples + kRows * index[0]) * cv::v_setall_f32(weight[0]);
            for (int k = 1; k < count; ++k)
                sum = sum + Samples(samples + kRows * index[k]) * cv::v_setall_f32(weight[k]);
            cv::v_store(out + kRows * x, sum);
#else
            for (int i = 0; i < kRows; ++i) {
                float sum = static_cast<float>(samples[kRows * index[0] + i]) * weight[0];
                for (int k = 1; k < count; ++k)
                    sum += static_cast<float>(samples[kRows * index[k] + i]) * weight[k];
                out[kRows * x + i] = sum;
            }
#endif
        }
    }

#if CV_SIMD128
    // The four rows' samples at one source column, as floats.
    static cv::v_float32x4 Samples(const uchar* at) {
        return cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand_q(at)));
    }
#endif

    void ReduceBlock(int first) {
        Interleave(first);
        switch (cells_.taps) {
            case 2:
                SumColumns<2>(2);
                break;
            case 3:
                SumColumns<3>(3);
                break;
            case 4:
                SumColumns<4>(4);
                break;
            case 5:
                SumColumns<5>(5);
                break;
            case 6:
                SumColumns<6>(6);
                break;
            default:
                SumColumns<0>(cells_.taps);
                break;
        }
        // Lanes back to rows.
        const float* lanes = lanes_.data();
        float* row[kRows];
        for (int i = 0; i < kRows; ++i)
            row[i] = rows_.data() + static_cast<size_t>(i) * static_cast<size_t>(cols_);
        int x = 0;
#if CV_SIMD128
        for (; x + 4 <= cols_; x += 4) {
            cv::v_float32x4 a, b, c, d;
            cv::v_load_deinterleave(lanes + kRows * x, a, b, c, d);
            cv::v_store(row[0] + x, a);
            cv::v_store(row[1] + x, b);
            cv::v_store(row[2] + x, c);
            cv::v_store(row[3] + x, d);
        }
#endif
        for (; x < cols_; ++x)
            for (int i = 0; i < kRows; ++i) row[i][x] = lanes[kRows * x + i];
        first_ = first;
    }

    const cv::Mat& src_;
    const ColumnCells& cells_;
    int cols_;
    int first_ = -1;                  // first source row of the block held, -1 before the first
    std::vector<uchar> interleaved_;  // [column * 4 + row in block]
    std::vector<float> lanes_;        // [output column * 4 + row in block]
    std::vector<float> rows_;         // [row in block * cols_ + output column]
};

uchar ToSample(float value) {
    const int rounded = static_cast<int>(std::lrint(value));  // nearest, ties to even
    return static_cast<uchar>(std::clamp(rounded, 0, 255));
}

}  // namespace

void ReduceByArea(const cv::Mat& src, cv::Mat& dst, double factor) {
    const cv::Size size(cvRound(src.cols * factor), cvRound(src.rows * factor));
    const double cell = 1.0 / factor;
    const bool wholeCell = std::abs(cell - cvRound(cell)) < DBL_EPSILON;
    if (src.type() != CV_8UC1 || src.empty() || !(factor > 0.0 && factor < 1.0) || size.empty() ||
        wholeCell || size == src.size()) {
        cv::resize(src, dst, cv::Size(), factor, factor, cv::INTER_AREA);
        return;
    }

    if (&src == &dst || src.data == dst.data) {
        // The output is written while the input is read: reduce into a buffer of its own.
        cv::Mat reduced;
        ReduceByArea(src.clone(), reduced, factor);
        dst = reduced;
        return;
    }

    const ColumnCells columns = GroupByColumn(AxisTaps(src.cols, size.width, cell), size.width);
    const std::vector<AreaTap> rows = AxisTaps(src.rows, size.height, cell);
    dst.create(size, CV_8UC1);

    const int width = size.width;
    // A source row at the seam of two output cells is weighted into both; it is reduced once.
    RowBlockReducer horizontal(src, columns, width);
    std::vector<float> sum(static_cast<size_t>(width), 0.0f);
    int target = rows.front().target;
    for (const AreaTap& tap : rows) {
        const float* reduced = horizontal.Row(tap.source);
        const float beta = tap.weight;
        if (tap.target != target) {
            uchar* out = dst.ptr<uchar>(target);
            for (int x = 0; x < width; ++x) {
                out[x] = ToSample(sum[static_cast<size_t>(x)]);
                sum[static_cast<size_t>(x)] = beta * reduced[static_cast<size_t>(x)];
            }
            target = tap.target;
        } else {
            for (int x = 0; x < width; ++x)
                sum[static_cast<size_t>(x)] += beta * reduced[static_cast<size_t>(x)];
        }
    }
    uchar* out = dst.ptr<uchar>(target);
    for (int x = 0; x < width; ++x) out[x] = ToSample(sum[static_cast<size_t>(x)]);
}

}  // namespace algorithm
