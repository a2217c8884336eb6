#include "common/detail/InkProfiles.h"

#include <vector>

#include "internal/OtsuThreshold.h"

namespace algorithm {

namespace {

constexpr float kInkValue = 255.0f;  // an ink sample of the binarised page

// 255 where count x 255 / length, scaled as cv::reduce scales its single-precision sums, is
// above limit. The sums (at most 255 x 2^16 for any page side below 65536) are exact in float.
cv::Mat ProfileMask(const std::vector<int>& counts, int length, float limit, bool column) {
    cv::Mat sums(column ? 1 : static_cast<int>(counts.size()), column ? static_cast<int>(counts.size()) : 1,
                 CV_32F);
    float* sum = sums.ptr<float>();
    for (size_t i = 0; i < counts.size(); ++i) sum[i] = static_cast<float>(counts[i]) * kInkValue;
    cv::Mat means;
    sums.convertTo(means, CV_32F, 1.0 / length);
    return means > limit;
}

}  // namespace

void InkProfileMasks(const cv::Mat& grey, float limit, cv::Mat& rowMask, cv::Mat& columnMask) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        rowMask.release();
        columnMask.release();
        return;
    }
    const int threshold = OtsuThreshold(grey);
    std::vector<int> rowInk(static_cast<size_t>(grey.rows), 0);
    std::vector<int> columnInk(static_cast<size_t>(grey.cols), 0);
    int* column = columnInk.data();
    const int cols = grey.cols;
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        int ink = 0;
        // Branch-free, so the compiler vectorises it.
        for (int x = 0; x < cols; ++x) {
            const int isInk = row[x] <= threshold ? 1 : 0;
            column[x] += isInk;
            ink += isInk;
        }
        rowInk[static_cast<size_t>(y)] = ink;
    }
    rowMask = ProfileMask(rowInk, grey.cols, limit, false);
    columnMask = ProfileMask(columnInk, grey.rows, limit, true);
}

}  // namespace algorithm
