#include "internal/RunComponents.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace algorithm {

namespace {

#if CV_SIMD
constexpr int kLanes = cv::v_uint8::nlanes;
#endif
constexpr int kBlock = 2;  // OpenCV's labelling works on 2 x 2 blocks

struct Run {
    int y;
    int first;  // first set column
    int last;   // last set column (inclusive)
};

// End of the run of zero (set == false) or nonzero (set == true) samples starting at x.
int RunEnd(const uchar* row, int x, int cols, bool set) {
#if CV_SIMD
    const cv::v_uint8 zero = cv::vx_setzero_u8();
    if (set) {
        while (x + kLanes <= cols && cv::v_check_all(cv::vx_load(row + x) > zero)) x += kLanes;
    } else {
        while (x + kLanes <= cols && cv::v_check_all(cv::vx_load(row + x) == zero)) x += kLanes;
    }
#endif
    while (x < cols && (row[x] != 0) == set) ++x;
    return x;
}

int Find(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

void Unite(std::vector<int>& parent, int a, int b) {
    a = Find(parent, a);
    b = Find(parent, b);
    if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
}

struct Box {
    int left;
    int top;
    int right;   // inclusive
    int bottom;  // inclusive
    int area;
};

void Extend(Box& box, int y, int first, int last) {
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
    box.area += last - first + 1;
}

void WriteRow(cv::Mat& stats, int row, const Box& box) {
    int* s = stats.ptr<int>(row);
    s[cv::CC_STAT_LEFT] = box.left;
    s[cv::CC_STAT_TOP] = box.top;
    s[cv::CC_STAT_WIDTH] = box.right - box.left + 1;
    s[cv::CC_STAT_HEIGHT] = box.bottom - box.top + 1;
    s[cv::CC_STAT_AREA] = box.area;
}

}  // namespace

int ComponentBoxesByRuns(const cv::Mat& binary, cv::Mat& stats) {
    const int rows = binary.rows;
    const int cols = binary.cols;
    const Box none{cols, rows, -1, -1, 0};
    Box background = none;
    std::vector<Run> runs;
    std::vector<int> parent;
    size_t previousBegin = 0;  // runs of the row above: [previousBegin, previousEnd)
    size_t previousEnd = 0;
    for (int y = 0; y < rows; ++y) {
        const uchar* row = binary.ptr<uchar>(y);
        const size_t begin = runs.size();
        size_t above = previousBegin;
        int x = 0;
        while (x < cols) {
            const bool set = row[x] != 0;
            const int start = x;
            x = RunEnd(row, x + 1, cols, set);
            if (!set) {
                Extend(background, y, start, x - 1);
                continue;
            }
            const int index = static_cast<int>(runs.size());
            runs.push_back({y, start, x - 1});
            parent.push_back(index);
            // Runs above touch this one (8-connectivity) when they reach from start - 1 to x.
            while (above < previousEnd && runs[above].last < start - 1) ++above;
            for (size_t a = above; a < previousEnd && runs[a].first <= x; ++a) {
                Unite(parent, static_cast<int>(a), index);
            }
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }

    // One entry per component, with the first 2 x 2 block that holds one of its pixels.
    std::vector<int> component(runs.size(), -1);
    std::vector<Box> boxes;
    std::vector<std::pair<long long, int>> firstBlock;  // (block row x cols + block column, component)
    for (size_t i = 0; i < runs.size(); ++i) {
        const int root = Find(parent, static_cast<int>(i));
        int& c = component[static_cast<size_t>(root)];
        const Run& run = runs[i];
        const long long block =
            static_cast<long long>(run.y / kBlock) * static_cast<long long>(cols) + run.first / kBlock;
        if (c < 0) {
            c = static_cast<int>(boxes.size());
            boxes.push_back(none);
            firstBlock.emplace_back(block, c);
        }
        Extend(boxes[static_cast<size_t>(c)], run.y, run.first, run.last);
        std::pair<long long, int>& first = firstBlock[static_cast<size_t>(c)];
        first.first = std::min(first.first, block);
    }
    std::sort(firstBlock.begin(), firstBlock.end());

    const int count = static_cast<int>(boxes.size()) + 1;
    stats.create(count, cv::CC_STAT_MAX, CV_32S);
    WriteRow(stats, 0, background);
    for (size_t k = 0; k < firstBlock.size(); ++k) {
        WriteRow(stats, static_cast<int>(k) + 1, boxes[static_cast<size_t>(firstBlock[k].second)]);
    }
    return count;
}

}  // namespace algorithm
