/*
 * Labels 8-connected components of a binary image from its horizontal runs. One pass over the rows
 * finds runs, and union-find joins each run to the runs of the row above that touch it. A second
 * pass numbers components by the first 2 x 2 block holding one of their pixels and fills
 * cv::CC_STAT rows, with the background as label 0. The runs are kept twice: in row order for
 * point lookups, and grouped by label for masks and centroids.
 */
#include "internal/RunComponents.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace algorithm {

namespace {

#if CV_SIMD
constexpr int kLanes = cv::v_uint8::nlanes;
#endif
constexpr int kBlock = 2;  // OpenCV's labelling works on 2 x 2 blocks
constexpr uchar kSet = 255;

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

// Path halving: each visited node is pointed at its grandparent, which shortens later searches.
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
    // The smaller root becomes the parent, so a root is always the lowest run index, that is the
    // first run in row order, of its set.
    if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
}

struct Box {
    int left;
    int top;
    int right;   // inclusive
    int bottom;  // inclusive
    int area;
};

// area grows by the run length; the box grows to cover the run's row and columns.
void Extend(Box& box, int y, int first, int last) {
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
    box.area += last - first + 1;
}

// Adds the column and row sums of the pixels of run [first, last] of row y.
void AddRunSums(int y, int first, int last, unsigned long long& sumX, unsigned long long& sumY) {
    const auto length = static_cast<unsigned long long>(last - first + 1);
    // The sum of columns first..last is (first + last) x length / 2, and the product is always
    // even, so it is exact. Example: run 2..5 gives 7 x 4 / 2 = 14.
    sumX += (static_cast<unsigned long long>(first) + static_cast<unsigned long long>(last)) * length / 2;
    sumY += static_cast<unsigned long long>(y) * length;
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

RunComponents::RunComponents(const cv::Mat& binary) : size_(binary.cols, binary.rows) {
    const int rows = binary.rows;
    const int cols = binary.cols;
    // A sentinel box: its left and top exceed any column and row, and its right and bottom lie
    // below zero, so the first Extend replaces all four.
    const Box none{cols, rows, -1, -1, 0};
    Box background = none;
    std::vector<Run> found;
    std::vector<int> parent;
    size_t previousBegin = 0;  // runs of the row above: [previousBegin, previousEnd)
    size_t previousEnd = 0;
    // rows + 1 entries, so the runs of row y are [firstRunOfRow_[y], firstRunOfRow_[y + 1]).
    firstRunOfRow_.assign(static_cast<size_t>(std::max(rows, 0)) + 1, 0);
    for (int y = 0; y < rows; ++y) {
        const uchar* row = binary.ptr<uchar>(y);
        const size_t begin = found.size();
        firstRunOfRow_[static_cast<size_t>(y)] = begin;
        size_t above = previousBegin;
        int x = 0;
        while (x < cols) {
            const bool set = row[x] != 0;
            const int start = x;
            x = RunEnd(row, x + 1, cols, set);
            if (!set) {
                // Background runs are not stored; only their box, area and coordinate sums are
                // kept.
                Extend(background, y, start, x - 1);
                AddRunSums(y, start, x - 1, backgroundSumX_, backgroundSumY_);
                continue;
            }
            const int index = static_cast<int>(found.size());
            found.push_back({y, start, x - 1});
            parent.push_back(index);
            // Runs above touch this one (8-connectivity) when they reach from start - 1 to x.
            while (above < previousEnd && found[above].last < start - 1) ++above;
            // Stops at the first run above that starts past x, one column beyond this run's end.
            // Example: run 5..7 (x = 8) touches runs above that end at 4 or start at 8.
            for (size_t a = above; a < previousEnd && found[a].first <= x; ++a) {
                Unite(parent, static_cast<int>(a), index);
            }
        }
        previousBegin = begin;
        previousEnd = found.size();
    }
    // Closes the last row's range; with no rows, the single entry stays 0.
    if (rows > 0) firstRunOfRow_[static_cast<size_t>(rows)] = found.size();

    // Components in order of discovery, with the first 2 x 2 block that holds one of their pixels.
    std::vector<int> componentOfRoot(found.size(), -1);
    std::vector<int> componentOfRun(found.size());
    std::vector<Box> boxes;
    std::vector<std::pair<long long, int>> firstBlock;  // (block row x cols + block column, component)
    for (size_t i = 0; i < found.size(); ++i) {
        // Components are numbered in the order their roots are first met, that is by their first
        // run.
        int& c = componentOfRoot[static_cast<size_t>(Find(parent, static_cast<int>(i)))];
        const Run& run = found[i];
        // Key = block row x cols + block column. A block column is always below cols, so keys
        // order by block row, then by block column. Example: cols 10, run at y 3 starting at
        // column 7 gives 1 x 10 + 3 = 13.
        const long long block =
            static_cast<long long>(run.y / kBlock) * static_cast<long long>(cols) + run.first / kBlock;
        if (c < 0) {
            c = static_cast<int>(boxes.size());
            boxes.push_back(none);
            firstBlock.emplace_back(block, c);
        }
        componentOfRun[i] = c;
        Extend(boxes[static_cast<size_t>(c)], run.y, run.first, run.last);
        // The minimum is needed because a later run in the same block row can lie further left.
        // Example: a run starting at column 6 in row 0 and one starting at column 2 in row 1 give
        // block 1 x 0 + 3 = 3 and then 1.
        firstBlock[static_cast<size_t>(c)].first = std::min(firstBlock[static_cast<size_t>(c)].first, block);
    }
    // All pixels of a 2 x 2 block are mutually 8-adjacent, so no two components share a block and
    // the keys alone fix the order.
    std::sort(firstBlock.begin(), firstBlock.end());
    std::vector<int> labelOf(boxes.size());
    // Labels start at 1 because 0 is the background.
    for (size_t k = 0; k < firstBlock.size(); ++k)
        labelOf[static_cast<size_t>(firstBlock[k].second)] = static_cast<int>(k) + 1;

    const int count = static_cast<int>(boxes.size()) + 1;
    stats_.create(count, cv::CC_STAT_MAX, CV_32S);
    WriteRow(stats_, 0, background);
    for (size_t c = 0; c < boxes.size(); ++c) WriteRow(stats_, labelOf[c], boxes[c]);

    // Runs grouped by label (counting sort, keeping their row order).
    firstRunOf_.assign(static_cast<size_t>(count) + 1, 0);
    for (size_t i = 0; i < found.size(); ++i) {
        ++firstRunOf_[static_cast<size_t>(labelOf[static_cast<size_t>(componentOfRun[i])]) + 1];
    }
    for (size_t l = 1; l < firstRunOf_.size(); ++l) firstRunOf_[l] += firstRunOf_[l - 1];
    runs_.resize(found.size());
    rowRunLabel_.resize(found.size());
    // Copies of the start offsets used as write cursors; writing in row order keeps each label's
    // runs in row order.
    std::vector<size_t> next(firstRunOf_.begin(), firstRunOf_.end() - 1);
    for (size_t i = 0; i < found.size(); ++i) {
        const int label = labelOf[static_cast<size_t>(componentOfRun[i])];
        runs_[next[static_cast<size_t>(label)]++] = found[i];
        // rowRunLabel_ follows the row order of rowRuns_, index for index.
        rowRunLabel_[i] = label;
    }
    // found is moved only after its last read.
    rowRuns_ = std::move(found);
}

int RunComponents::LabelAt(const cv::Point& p) const {
    // Points outside the image answer the background label.
    if (p.x < 0 || p.y < 0 || p.x >= size_.width || p.y >= size_.height) return 0;
    const auto begin =
        rowRuns_.begin() + static_cast<std::ptrdiff_t>(firstRunOfRow_[static_cast<size_t>(p.y)]);
    const auto end =
        rowRuns_.begin() + static_cast<std::ptrdiff_t>(firstRunOfRow_[static_cast<size_t>(p.y) + 1]);
    // The first run of the row that ends at or after x; p is in it when it starts at or before x.
    const auto run = std::lower_bound(begin, end, p.x, [](const Run& r, int x) { return r.last < x; });
    if (run == end || run->first > p.x) return 0;
    return rowRunLabel_[static_cast<size_t>(run - rowRuns_.begin())];
}

cv::Mat RunComponents::Centroids() const {
    cv::Mat centroids(Count(), 2, CV_64F);
    for (int label = 0; label < Count(); ++label) {
        unsigned long long sumX = 0;
        unsigned long long sumY = 0;
        // The background has no stored runs; its sums were gathered in the constructor.
        if (label == 0) {
            sumX = backgroundSumX_;
            sumY = backgroundSumY_;
        } else {
            for (size_t i = firstRunOf_[static_cast<size_t>(label)];
                 i < firstRunOf_[static_cast<size_t>(label) + 1]; ++i)
                AddRunSums(runs_[i].y, runs_[i].first, runs_[i].last, sumX, sumY);
        }
        const double area = static_cast<unsigned>(stats_.at<int>(label, cv::CC_STAT_AREA));
        double* centroid = centroids.ptr<double>(label);
        centroid[0] = static_cast<double>(sumX) / area;
        centroid[1] = static_cast<double>(sumY) / area;
    }
    return centroids;
}

cv::Mat RunComponents::ComponentMask(int label, const cv::Rect& window) const {
    // Background, out-of-range labels and empty windows give an empty Mat.
    if (label < 1 || label >= Count() || window.width <= 0 || window.height <= 0) return cv::Mat();
    cv::Mat mask = cv::Mat::zeros(window.size(), CV_8UC1);
    const int windowRight = window.x + window.width - 1;
    const int windowBottom = window.y + window.height - 1;
    for (size_t i = firstRunOf_[static_cast<size_t>(label)]; i < firstRunOf_[static_cast<size_t>(label) + 1];
         ++i) {
        const Run& run = runs_[i];
        // Runs outside the window's rows are skipped, and the rest are clipped to its columns.
        if (run.y < window.y || run.y > windowBottom) continue;
        const int first = std::max(run.first, window.x);
        const int last = std::min(run.last, windowRight);
        if (first > last) continue;
        uchar* row = mask.ptr<uchar>(run.y - window.y);
        std::fill(row + (first - window.x), row + (last - window.x) + 1, kSet);
    }
    return mask;
}

int ComponentBoxesByRuns(const cv::Mat& binary, cv::Mat& stats) {
    const RunComponents components(binary);
    // Fills only the stats; no centroids are computed. The count includes the background.
    components.Stats().copyTo(stats);
    return components.Count();
}

int ComponentStatsByRuns(const cv::Mat& binary, cv::Mat& stats, cv::Mat& centroids) {
    const RunComponents components(binary);
    components.Stats().copyTo(stats);
    centroids = components.Centroids();
    return components.Count();
}

}  // namespace algorithm
