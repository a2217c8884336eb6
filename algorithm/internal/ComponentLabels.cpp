#include "internal/ComponentLabels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace algorithm {

namespace {

constexpr int kConnectivity = 8;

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
    for (int y = 0; y < rows; ++y) {
        const int* row = labels.ptr<int>(y);
        int x = 0;
        while (x < cols) {
            const int label = row[x];
            const int start = x;
            while (++x < cols && row[x] == label) {
            }
            const size_t l = static_cast<size_t>(label);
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
