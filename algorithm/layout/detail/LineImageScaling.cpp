#include "layout/detail/LineImageScaling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace algorithm {

namespace {

// The source sample an output position reads: OpenCV's floor(position x inverse scale), where the
// inverse scale is 1 / (output size / input size) computed in double, clamped to the last sample.
std::vector<int> SourceOffsets(int sourceSize, int targetSize) {
    const double inverse = 1.0 / (static_cast<double>(targetSize) / sourceSize);
    std::vector<int> offsets(static_cast<size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t)
        offsets[static_cast<size_t>(t)] = std::min(cvFloor(t * inverse), sourceSize - 1);
    return offsets;
}

}  // namespace

void ScaleNearest(const cv::Mat& src, cv::Mat& dst, const cv::Size& size) {
    if (src.empty() || size.width <= 0 || size.height <= 0) {
        dst.release();
        return;
    }
    if (src.type() != CV_8UC1) {
        cv::resize(src, dst, size, 0.0, 0.0, cv::INTER_NEAREST);
        return;
    }
    if (src.data == dst.data) {
        // The output would be written over the input it reads.
        cv::Mat scaled;
        ScaleNearest(src.clone(), scaled, size);
        dst = scaled;
        return;
    }
    const std::vector<int> columns = SourceOffsets(src.cols, size.width);
    const std::vector<int> rows = SourceOffsets(src.rows, size.height);
    dst.create(size, CV_8UC1);
    const size_t rowBytes = static_cast<size_t>(size.width);
    for (int y = 0; y < size.height; ++y) {
        uchar* out = dst.ptr<uchar>(y);
        const int sourceRow = rows[static_cast<size_t>(y)];
        if (y > 0 && sourceRow == rows[static_cast<size_t>(y - 1)]) {
            std::memcpy(out, dst.ptr<uchar>(y - 1), rowBytes);
            continue;
        }
        const uchar* in = src.ptr<uchar>(sourceRow);
        for (int x = 0; x < size.width; ++x) out[x] = in[columns[static_cast<size_t>(x)]];
    }
}

}  // namespace algorithm
