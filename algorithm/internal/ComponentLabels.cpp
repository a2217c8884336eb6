#include "internal/ComponentLabels.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace algorithm {

namespace {

constexpr int kConnectivity = 8;
#if CV_SIMD
constexpr int kLanes = cv::v_uint8::nlanes;
#endif

// End of the run of samples that are zero (set == false) or nonzero (set == true) starting at x.
int RunEnd(const uchar* row, int x, int cols, bool set) {
#if CV_SIMD
    // Long runs (paper, bands, the content box) are passed a vector at a time.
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

}  // namespace

int LabelComponentsWithBoxes(const cv::Mat& binary, cv::Mat& labels, cv::Mat& stats) {
    const int count = cv::connectedComponents(binary, labels, kConnectivity, CV_32S);
    const int rows = labels.rows;
    const int cols = labels.cols;
    // Inclusive extents; an unseen label keeps left = cols, right = -1 (and so for rows).
    std::vector<int> left(static_cast<size_t>(count), cols);
    std::vector<int> right(static_cast<size_t>(count), -1);
    std::vector<int> top(static_cast<size_t>(count), rows);
    std::vector<int> bottom(static_cast<size_t>(count), -1);
    std::vector<int> area(static_cast<size_t>(count), 0);
    // A run of set samples of one row is one horizontal piece of a single component, so the
    // label image is read once per run; runs of zeros are the background.
    for (int y = 0; y < rows; ++y) {
        const uchar* row = binary.ptr<uchar>(y);
        const int* rowLabels = labels.ptr<int>(y);
        int x = 0;
        while (x < cols) {
            const bool set = row[x] != 0;
            const int start = x;
            x = RunEnd(row, x + 1, cols, set);
            const size_t l = static_cast<size_t>(set ? rowLabels[start] : 0);
            area[l] += x - start;
            left[l] = std::min(left[l], start);
            right[l] = std::max(right[l], x - 1);
            if (top[l] == rows) top[l] = y;
            bottom[l] = y;
        }
    }
    stats.create(count, cv::CC_STAT_MAX, CV_32S);
    for (int l = 0; l < count; ++l) {
        int* s = stats.ptr<int>(l);
        const size_t i = static_cast<size_t>(l);
        s[cv::CC_STAT_LEFT] = left[i];
        s[cv::CC_STAT_TOP] = top[i];
        s[cv::CC_STAT_WIDTH] = right[i] - left[i] + 1;
        s[cv::CC_STAT_HEIGHT] = bottom[i] - top[i] + 1;
        s[cv::CC_STAT_AREA] = area[i];
    }
    return count;
}

}  // namespace algorithm
