#include "internal/ContentBlockRules.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

namespace {

constexpr int kMinBlockArea = 100;      // smeared pixels
constexpr int kMinBlockHeight = 8;      // pixels; or a wide line in the middle band:
constexpr int kMinWideLineWidth = 100;  //   pixels
constexpr double kMiddleBandTop = 0.1;  //   share of the height
constexpr double kMiddleBandBottom = 0.9;
constexpr int kEdgeMargin = 5;            // pixels a block keeps from every edge, unless it
constexpr double kLargeBlockShare = 0.3;  // spans this share of the width or height

}  // namespace

cv::Rect ComponentBox(const cv::Mat& stats, int label) {
    return cv::Rect(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                    stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
}

bool IsBlockShaped(const cv::Rect& box, int area, const cv::Size& image, int minWidth) {
    const int x = box.x, y = box.y, w = box.width, h = box.height;
    const int rows = image.height, cols = image.width;
    if (w < minWidth || area < kMinBlockArea || rows <= 0 || cols <= 0) return false;
    const bool inMiddleBand = y >= kMiddleBandTop * rows && y <= kMiddleBandBottom * rows;
    if (!(h >= kMinBlockHeight || (w >= kMinWideLineWidth && inMiddleBand))) return false;
    const bool clearOfEdges =
        x > kEdgeMargin && x + w < cols - kEdgeMargin && y > kEdgeMargin && y + h < rows - kEdgeMargin;
    return clearOfEdges || static_cast<double>(w) / cols >= kLargeBlockShare ||
           static_cast<double>(h) / rows >= kLargeBlockShare;
}

}  // namespace algorithm
