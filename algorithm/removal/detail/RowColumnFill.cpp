#include "removal/detail/RowColumnFill.h"

namespace algorithm {

namespace {

constexpr int kSetValue = 255;
// A row or column counts with two set pixels: its sum divided by 255, saturated to 8 bits, then
// only "more than one" is kept.
constexpr int kLeastPixels = 2;

}  // namespace

bool ComputeRowColumnFill(const cv::Mat& region, int height, int width, float& rowFill, float& columnFill) {
    if (region.empty() || height <= 0 || width <= 0) return false;
    cv::Mat rowSums;
    cv::Mat columnSums;
    cv::reduce(region, rowSums, 1, cv::REDUCE_SUM, CV_32S);
    cv::reduce(region, columnSums, 0, cv::REDUCE_SUM, CV_32S);
    int fullRows = 0;
    for (int y = 0; y < rowSums.rows; ++y) fullRows += rowSums.at<int>(y, 0) / kSetValue >= kLeastPixels;
    int fullColumns = 0;
    for (int x = 0; x < columnSums.cols; ++x)
        fullColumns += columnSums.at<int>(0, x) / kSetValue >= kLeastPixels;
    rowFill = static_cast<float>(fullRows) / static_cast<float>(height);
    columnFill = static_cast<float>(fullColumns) / static_cast<float>(width);
    return true;
}

}  // namespace algorithm
