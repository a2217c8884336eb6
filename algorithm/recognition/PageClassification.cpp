// Page classifiers.
//
// Image type: the page is resized to 256 x 256 and its centre 224 x 224 classified once.
// Text rotation: a page of 65536 pixels or more is classified from two windows over the middle
// 80% of its width, rows 10%-60% and 40%-90%; when they disagree, the whole page decides between
// them (and the lower window wins when the whole page agrees with neither). Each classification
// scales its image so that the shorter side is 512 and classifies the top-left 512 x 512.

#include "recognition/PageClassification.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "internal/ImageChecks.h"
#include "recognition/NetHolder.h"
#include "recognition/NetworkInput.h"

namespace algorithm {

namespace {

constexpr int kNoImageType = -1;
constexpr int kLastImageType = 4;           // "other pages": higher classes fold into it
constexpr float kImageTypeMinScore = 0.6f;  // a type answer must score above this
constexpr int kImageTypeResize = 256;       // side of the square the page is first resized to
const BlobSpec kImageTypeBlob{cv::Size(224, 224), 0.017f,
                              cv::Scalar(232.56367497, 233.57957314, 234.59433003), false, true};

constexpr int kNoRotation = 0;
constexpr int kRotationClasses = 4;        // answers 0..3
constexpr float kRotationMinScore = 0.6f;  // a rotation answer must score at least this
constexpr int kRotationSide = 512;         // side of the classified window
constexpr int kWholePageLimit = 65536;     // pixels; smaller images are classified whole
// A region whose scaled long side would pass this many windows (a sliver of a few pixels) is
// first cut to the part that reaches the top-left window, so that the scaled copy stays small.
constexpr int kLongestScaledSide = 16 * kRotationSide;
constexpr int kCutMargin = 2;  // source pixels kept beyond the window's reach
const BlobSpec kRotationBlob{cv::Size(kRotationSide, kRotationSide), 0.017f,
                             cv::Scalar(241.9, 241.564, 241.591), false, false};

// One rotation classification of a region of the image (the whole image when region is empty).
int ClassifyRotationWindow(NetHolder& network, const cv::Mat& image, const cv::Rect& region) {
    try {
        // The whole image is only read (scaled into a new image), so it needs no private copy.
        const cv::Mat part = region.empty() ? image : image(region);
        const float factor = std::max(static_cast<float>(kRotationSide) / static_cast<float>(part.rows),
                                      static_cast<float>(kRotationSide) / static_cast<float>(part.cols));
        cv::Mat source = part;
        if (std::max(part.rows, part.cols) * static_cast<double>(factor) > kLongestScaledSide) {
            const int reach =
                static_cast<int>(std::ceil(kRotationSide / static_cast<double>(factor))) + kCutMargin;
            source = part(cv::Rect(0, 0, std::min(part.cols, reach), std::min(part.rows, reach)));
        }
        cv::Mat scaled;
        cv::resize(source, scaled, cv::Size(), factor, factor, cv::INTER_AREA);
        // The shorter side is 512 up to rounding; a side one short is stretched by the blob step.
        const cv::Rect window(0, 0, std::min(kRotationSide, scaled.cols),
                              std::min(kRotationSide, scaled.rows));
        const ClassScore best = BestClass(network.Forward(MakeBlob(scaled(window), kRotationBlob)));
        if (best.classIndex < 0) return kNoRotation;
        if (best.score >= kRotationMinScore && best.classIndex < kRotationClasses) return best.classIndex;
        return kNoRotation;
    } catch (...) {
        return kNoRotation;
    }
}

}  // namespace

int ClassifyImageType(NetHolder& network, const cv::Mat& image) {
    if (IsEmptyImage(image) || network.IsEmpty()) return kNoImageType;
    try {
        cv::Mat resized;
        cv::resize(image, resized, cv::Size(kImageTypeResize, kImageTypeResize), 0.0, 0.0, cv::INTER_LINEAR);
        const ClassScore best = BestClass(network.Forward(MakeBlob(resized, kImageTypeBlob)));
        if (best.classIndex < 0) return kNoImageType;
        if (best.score > kImageTypeMinScore) return std::min(best.classIndex, kLastImageType);
        return kLastImageType;
    } catch (...) {
        return kNoImageType;
    }
}

int ClassifyTextRotation(NetHolder& network, const cv::Mat& image) {
    if (IsEmptyImage(image) || network.IsEmpty()) return kNoRotation;
    if (static_cast<long long>(image.rows) * image.cols < kWholePageLimit) {
        return ClassifyRotationWindow(network, image, cv::Rect());
    }
    const int d = image.cols / 10;
    const int c = image.rows / 10;
    const int upper = ClassifyRotationWindow(network, image, cv::Rect(d, c, 8 * d, 5 * c));
    const int lower = ClassifyRotationWindow(network, image, cv::Rect(d, 4 * c, 8 * d, 5 * c));
    if (upper == lower) return upper;
    const int whole = ClassifyRotationWindow(network, image, cv::Rect());
    return whole == upper ? upper : lower;
}

}  // namespace algorithm
