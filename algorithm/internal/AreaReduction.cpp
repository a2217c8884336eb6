#include "internal/AreaReduction.h"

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
    int taps = 0;                  // taps per output column
    std::vector<int> source;       // [column * taps + k]
    std::vector<float> weight;     // [column * taps + k]
    std::vector<int> lastSource;   // [column]: its last source sample (non-decreasing)
    std::vector<int> firstSource;  // [column]: its first source sample (non-decreasing)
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
    cells.firstSource.resize(static_cast<size_t>(cols));
    cells.lastSource.resize(static_cast<size_t>(cols));
    for (size_t column = 0; column < static_cast<size_t>(cols); ++column) {
        const size_t first = column * static_cast<size_t>(cells.taps);
        cells.firstSource[column] = cells.source[first];
        cells.lastSource[column] = cells.source[first];
        for (size_t k = 1; k < static_cast<size_t>(cells.taps); ++k) {
            if (cells.source[first + k] < 0) cells.source[first + k] = cells.source[first];
            cells.lastSource[column] = std::max(cells.lastSource[column], cells.source[first + k]);
        }
    }
    return cells;
}

// Sums of one output column after another, Taps products each (Taps fixed at compile time for
// the common cell sizes, so the loop unrolls).
template <int Taps>
void SumColumns(const float* samples, const ColumnCells& cells, float* row, int begin, int end) {
    const int* index = cells.source.data() + static_cast<size_t>(begin) * Taps;
    const float* weight = cells.weight.data() + static_cast<size_t>(begin) * Taps;
    for (int x = begin; x < end; ++x, index += Taps, weight += Taps) {
        float sum = samples[index[0]] * weight[0];
        for (int k = 1; k < Taps; ++k) sum += samples[index[k]] * weight[k];
        row[x] = sum;
    }
}

// First and one past the last nonzero sample of a row; first == end when there is none.
void NonZeroSpan(const uchar* source, int cols, int& first, int& end) {
    first = 0;
    while (first < cols && source[first] == 0) ++first;
    end = cols;
    while (end > first && source[end - 1] == 0) --end;
}

// A source row reduced horizontally: each output column's taps summed in order, as OpenCV's area
// reduction accumulates them (its sum starts from zero, and 0 + p is p). A column whose samples
// are all zero sums to exactly zero, so only the columns that reach the row's nonzero span are
// summed (a binarised page has long empty stretches). False when the whole row is zero.
bool ReduceRow(const uchar* source, float* samples, int sourceCols, const ColumnCells& cells, float* row,
               int cols) {
    int first = 0, end = 0;
    NonZeroSpan(source, sourceCols, first, end);
    if (first == end) {
        std::fill(row, row + cols, 0.0f);
        return false;
    }
    // Columns whose last source lies before the span, or whose first lies after it, are zero.
    const int begin = static_cast<int>(
        std::lower_bound(cells.lastSource.begin(), cells.lastSource.end(), first) - cells.lastSource.begin());
    const int stop =
        static_cast<int>(std::lower_bound(cells.firstSource.begin(), cells.firstSource.end(), end) -
                         cells.firstSource.begin());
    std::fill(row, row + begin, 0.0f);
    std::fill(row + stop, row + cols, 0.0f);
    for (int x = 0; x < sourceCols; ++x) samples[x] = static_cast<float>(source[x]);
    switch (cells.taps) {
        case 2:
            SumColumns<2>(samples, cells, row, begin, stop);
            return true;
        case 3:
            SumColumns<3>(samples, cells, row, begin, stop);
            return true;
        case 4:
            SumColumns<4>(samples, cells, row, begin, stop);
            return true;
        case 5:
            SumColumns<5>(samples, cells, row, begin, stop);
            return true;
        case 6:
            SumColumns<6>(samples, cells, row, begin, stop);
            return true;
        default:
            break;
    }
    const int taps = cells.taps;
    const int* index = cells.source.data() + static_cast<size_t>(begin) * static_cast<size_t>(taps);
    const float* weight = cells.weight.data() + static_cast<size_t>(begin) * static_cast<size_t>(taps);
    for (int x = begin; x < stop; ++x, index += taps, weight += taps) {
        float sum = samples[index[0]] * weight[0];
        for (int k = 1; k < taps; ++k) sum += samples[index[k]] * weight[k];
        row[x] = sum;
    }
    return true;
}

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
    std::vector<float> samples(static_cast<size_t>(src.cols));
    std::vector<float> reduced(static_cast<size_t>(width));
    std::vector<float> sum(static_cast<size_t>(width), 0.0f);
    int reducedRow = -1;
    bool reducedInk = false;
    int target = rows.front().target;
    for (const AreaTap& tap : rows) {
        // A source row at the seam of two output cells is weighted into both: reduce it once.
        if (tap.source != reducedRow) {
            reducedInk = ReduceRow(src.ptr<uchar>(tap.source), samples.data(), src.cols, columns,
                                   reduced.data(), width);
            reducedRow = tap.source;
        }
        const float beta = tap.weight;
        if (tap.target != target) {
            uchar* out = dst.ptr<uchar>(target);
            for (int x = 0; x < width; ++x) {
                out[x] = ToSample(sum[static_cast<size_t>(x)]);
                sum[static_cast<size_t>(x)] = beta * reduced[static_cast<size_t>(x)];
            }
            target = tap.target;
        } else if (reducedInk) {
            // Adding the zero products of a zero row to the non-negative sums changes none of them.
            for (int x = 0; x < width; ++x)
                sum[static_cast<size_t>(x)] += beta * reduced[static_cast<size_t>(x)];
        }
    }
    uchar* out = dst.ptr<uchar>(target);
    for (int x = 0; x < width; ++x) out[x] = ToSample(sum[static_cast<size_t>(x)]);
}

}  // namespace algorithm
