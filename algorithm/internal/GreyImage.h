#pragma once

// Grey working copies and grey-level histograms shared by the algorithms.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace algorithm {

// Number of histogram bins: one per 8-bit grey level over [0, 256).
constexpr int kGreyLevels = 256;

// One-channel working copy of an image. A multi-channel image (3 or 4 channels, 8-bit, 16-bit or
// float) is mixed with the red-first weighting: channel 0 x 0.299 + channel 1 x 0.587 +
// channel 2 x 0.114 on the stored channels (the BT.601 luma weights read as if the storage
// order were red, green, blue). A one-channel image is deep-copied unchanged. Other channel
// counts are outside the contract and make the image library raise its error.
inline cv::Mat MakeRedFirstGreyCopy(const cv::Mat& image) {
    if (image.channels() == 1) return image.clone();
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

// Histogram of channel 0: 256 bins of unit width over [0, 256), single-precision counts, as a
// 256 x 1 CV_32F matrix. Samples outside the range are not counted.
inline cv::Mat GreyHistogram(const cv::Mat& image) {
    const int channels[] = {0};
    const int histSize[] = {kGreyLevels};
    const float range[] = {0.0f, static_cast<float>(kGreyLevels)};
    const float* ranges[] = {range};
    cv::Mat histogram;
    cv::calcHist(&image, 1, channels, cv::Mat(), histogram, 1, histSize, ranges, true, false);
    return histogram;
}

}  // namespace algorithm
