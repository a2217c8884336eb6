/*
 * Counts the grey levels of channel 0 into a 256-bin histogram.
 */
#include "internal/GreyLevels.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

cv::Mat GreyHistogram(const cv::Mat& image) {
    const int channels[] = {0};
    const int histSize[] = {kGreyLevels};
    const float range[] = {0.0f, static_cast<float>(kGreyLevels)};
    const float* ranges[] = {range};
    cv::Mat histogram;
    // Uniform bins, no accumulation: the histogram is cleared before counting.
    cv::calcHist(&image, 1, channels, cv::Mat(), histogram, 1, histSize, ranges, true, false);
    return histogram;
}

}  // namespace algorithm
