/*
 * Converts images into float blobs for the networks and reads their outputs: BestClass takes the
 * largest score of a classifier answer, and ReadDetectionRows splits a detector answer into
 * seven-value rows.
 */
#include "recognition/NetworkInput.h"

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace algorithm {

namespace {

constexpr int kRowWidth = 7;  // image id, class id, score, left, top, right, bottom

// A class id as an integer, truncated towards zero; -1 (no class) for values no int can hold.
int ClassIdOf(float value) {
    constexpr float kLimit = 2147483520.0f;  // largest float below 2^31
    // Converting a NaN, infinite or out-of-range float to int is undefined, hence the range check;
    // 1.9 gives 1 and -0.5 gives 0.
    if (!std::isfinite(value) || value >= kLimit || value <= -kLimit) return -1;
    return static_cast<int>(value);
}

}  // namespace

cv::Mat AsBgr(const cv::Mat& image) {
    cv::Mat bgr;
    if (image.channels() == 1) {
        cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    } else if (image.channels() == 4) {
        cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    } else {
        bgr = image;
    }
    return bgr;
}

cv::Mat MakeBlob(const cv::Mat& image, const BlobSpec& input) {
    return cv::dnn::blobFromImage(AsBgr(image), input.scale, input.size, input.mean, input.swapRedBlue,
                                  input.centreCrop, CV_32F);
}

ClassScore BestClass(const cv::Mat& scores) {
    ClassScore best;
    if (scores.empty() || scores.depth() != CV_32F) return best;
    // Any continuous output becomes one row, so the column of the maximum is the flat class index;
    // scores 0.1, 0.7, 0.2 give class 1 with 0.7.
    const cv::Mat row = scores.reshape(1, 1);
    double maximum = 0.0;
    cv::Point where;
    cv::minMaxLoc(row, nullptr, &maximum, nullptr, &where);
    best.classIndex = where.x;
    best.score = static_cast<float>(maximum);
    return best;
}

std::vector<DetectionRow> ReadDetectionRows(const cv::Mat& detections) {
    std::vector<DetectionRow> rows;
    if (detections.empty() || detections.depth() != CV_32F || !detections.isContinuous()) return rows;
    // A trailing partial row is dropped (23 values give 3 rows), and each row's image id is not
    // read.
    const size_t count = detections.total() / kRowWidth;
    const float* values = detections.ptr<float>();
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const float* row = values + i * kRowWidth;
        rows.push_back({ClassIdOf(row[1]), row[2], row[3], row[4], row[5], row[6]});
    }
    return rows;
}

}  // namespace algorithm
