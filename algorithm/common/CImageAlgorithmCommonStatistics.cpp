// Image statistics and predicates of CImageAlgorithmCommon.
//
// Histogram-based tests (dominant level, dark background), the binary-image test, the
// vertical-text test from row and column ink profiles, Kapur's maximum-entropy threshold for
// the edge detector, gamma correction through a lookup table and the structural similarity
// index with a box window. Where one channel is needed the red-first grey copy is used.

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/CImageAlgorithmCommon.h"
#include "common/detail/InkProfiles.h"
#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/ImageChecks.h"

using algorithm::GreyHistogram;
using algorithm::IsEmptyImage;
using algorithm::kGreyLevels;
using algorithm::MakeRedFirstGreyCopy;

namespace {

// ---- binary-image test ----
constexpr double kBinaryCutLevel = 128.0;  // grey level; samples above it count as white

// ---- dark-background test ----
constexpr int kDarkLevelCount = 10;      // grey levels 0..9 count as black
constexpr float kDarkPixelShare = 0.6f;  // share of dark pixels that must be exceeded

// ---- vertical-text test ----
constexpr float kCropNear = 0.1f;  // the central crop spans 10 % .. 90 % of each side
constexpr float kCropFar = 0.9f;
constexpr float kInkProfileLimit = 5.0f;     // mean of a 0/255 row (column) above it: ~2 % ink
constexpr double kMinShareDifference = 0.1;  // rowShare - colShare below it: not vertical
constexpr int kMinRunLength = 5;             // mask entries; shorter runs are not counted
constexpr int kMinColumnRuns = 21;           // fewer counted column runs: no decision for vertical
constexpr double kMinGapShare = 0.4;         // gap runs / column runs must lie strictly between
constexpr double kMaxGapShare = 0.6;
constexpr double kMaxRowRunRatio = 0.6;  // row runs / column runs must stay below it

// Clear decisions from the ink shares alone: (minimum rowShare, minimum difference).
struct ShareRule {
    double rowShare;
    double difference;
};
constexpr ShareRule kClearVerticalRules[] = {{0.5, 0.3}, {0.7, 0.25}, {0.9, 0.2}};

struct RunCounts {
    int ink = 0;  // runs of 255
    int gap = 0;  // runs of 0
};

// Counts the runs of at least kMinRunLength equal entries of a 0/255 mask. A run starting at s
// extends while entries equal the entry at s; the entry that ends it is skipped, and the next
// run starts one past it.
RunCounts CountMaskRuns(const cv::Mat& mask) {
    RunCounts counts;
    const cv::Mat values = mask.isContinuous() ? mask : mask.clone();
    const uchar* entry = values.ptr<uchar>();
    const size_t n = values.total();
    size_t start = 0;
    while (start < n) {
        size_t end = start + 1;
        while (end < n && entry[end] == entry[start]) ++end;
        if (end - start >= static_cast<size_t>(kMinRunLength)) {
            if (entry[start] == 255)
                ++counts.ink;
            else
                ++counts.gap;
        }
        start = end + 1;
    }
    return counts;
}

// IsBinaryImage for an 8-bit BGR image, row by row with an early stop: a colour scan is refused
// at its first row with a sample off black and white, where the whole-image route thresholds,
// differences and converts every row first. Each row's deviations (distance to black or to white,
// whichever side of the cut level the sample lies) are mixed to grey by the same conversion, so
// the answer is the same.
bool IsBinaryColourImage(const cv::Mat& image) {
    const int cut = static_cast<int>(kBinaryCutLevel);
    const int samples = image.cols * 3;
    cv::Mat deviation(1, image.cols, CV_8UC3);
    cv::Mat deviationGrey;
    uchar* d = deviation.ptr<uchar>();
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        unsigned any = 0;
        for (int i = 0; i < samples; ++i) {
            const uchar v = row[i];
            d[i] = static_cast<uchar>(v > cut ? 255 - v : v);
            any |= d[i];
        }
        if (any == 0) continue;
        algorithm::MakeBlueFirstGrey(deviation, deviationGrey);
        if (cv::countNonZero(deviationGrey) != 0) return false;
    }
    return true;
}

// Share of entries of a 0/255 mask that are 255.
double MaskShare(const cv::Mat& mask) {
    return (cv::sum(mask)[0] / 255.0) / static_cast<double>(mask.total());
}

// Rounds a single-precision product to the nearest integer, ties to even.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

// ---- similarity index ----

// Normalised box mean over window x window, anchored at the centre, mirrored border without
// repeating the edge sample.
cv::Mat BoxMean(const cv::Mat& image, int window, int depth) {
    cv::Mat mean;
    cv::boxFilter(image, mean, depth, cv::Size(window, window), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT_101);
    return mean;
}

}  // namespace

int CImageAlgorithmCommon::GetMainPixelValue(cv::Mat& image) {
    if (IsEmptyImage(image)) return 0;
    const cv::Mat histogram = GreyHistogram(MakeRedFirstGreyCopy(image));
    // cv::minMaxIdx reports the first maximum, so the lowest level wins a tie.
    int maxIndex[2] = {0, 0};
    cv::minMaxIdx(histogram, nullptr, nullptr, nullptr, maxIndex);
    return maxIndex[0];
}

bool CImageAlgorithmCommon::IsBinaryImage(cv::Mat image) {
    if (IsEmptyImage(image)) return false;
    if (image.type() == CV_8UC3) return IsBinaryColourImage(image);
    cv::Mat copy = image.clone();
    cv::Mat thresholded;
    cv::threshold(copy, thresholded, kBinaryCutLevel, 255, cv::THRESH_BINARY);
    cv::Mat difference;
    cv::absdiff(copy, thresholded, difference);
    // Colour deviations are mixed with the blue-first weighting (0.114, 0.587, 0.299 on the
    // stored channels) and rounded, so a lone deviation of 1 in the first channel vanishes.
    if (difference.type() == CV_8UC3) algorithm::MakeBlueFirstGrey(difference, difference);
    return cv::countNonZero(difference) == 0;
}

bool CImageAlgorithmCommon::IsImageBackBlack(cv::Mat& image) {
    if (IsEmptyImage(image)) return false;
    const cv::Mat grey = MakeRedFirstGreyCopy(image);
    const cv::Mat histogram = GreyHistogram(grey);
    float darkCount = 0.0f;
    for (int level = 0; level < kDarkLevelCount; ++level) darkCount += histogram.at<float>(level);
    const float darkShare = darkCount / static_cast<float>(grey.rows) / static_cast<float>(grey.cols);
    return darkShare > kDarkPixelShare;
}

bool CImageAlgorithmCommon::IsImageTextVertical(cv::Mat& image) {
    if (IsEmptyImage(image)) return false;
    // Only read: a grey page is used as it is, without the copy.
    cv::Mat grey = image.channels() == 1 ? image : MakeRedFirstGreyCopy(image);

    // Central crop: the page margins often hold borders, holes and page numbers.
    const float cols = static_cast<float>(image.cols);
    const float rows = static_cast<float>(image.rows);
    const int xFar = RoundHalfEven(kCropFar * cols), xNear = RoundHalfEven(kCropNear * cols);
    const int yFar = RoundHalfEven(kCropFar * rows), yNear = RoundHalfEven(kCropNear * rows);
    const cv::Rect crop(std::min(xFar, xNear), std::min(yFar, yNear),
                        std::max(xFar, xNear) - std::min(xFar, xNear),
                        std::max(yFar, yNear) - std::min(yFar, yNear));
    if (crop.width > 0 && crop.height > 0) grey = grey(crop);

    // Rows and columns whose mean over the inverted Otsu binarisation (ink 255) is above the limit.
    cv::Mat rowMask, columnMask;
    if (grey.type() == CV_8UC1) {
        algorithm::InkProfileMasks(grey, kInkProfileLimit, rowMask, columnMask);
    } else {
        // Other depths: OpenCV's threshold and reductions, which handle or refuse them.
        cv::Mat ink;
        cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
        cv::Mat rowProfile, columnProfile;
        cv::reduce(ink, rowProfile, 1, cv::REDUCE_AVG, CV_32F);
        cv::reduce(ink, columnProfile, 0, cv::REDUCE_AVG, CV_32F);
        cv::compare(rowProfile, kInkProfileLimit, rowMask, cv::CMP_GT);
        cv::compare(columnProfile, kInkProfileLimit, columnMask, cv::CMP_GT);
    }

    const double rowShare = MaskShare(rowMask);
    const double colShare = MaskShare(columnMask);
    const double difference = rowShare - colShare;
    if (difference < kMinShareDifference) return false;
    for (const ShareRule& rule : kClearVerticalRules) {
        if (rowShare > rule.rowShare && difference > rule.difference) return true;
    }

    // Undecided: vertical text shows as alternating ink columns and gaps of similar number,
    // while its rows form few long runs.
    const RunCounts columnRuns = CountMaskRuns(columnMask);
    const int total = columnRuns.ink + columnRuns.gap;
    if (total < kMinColumnRuns) return false;
    const double gapShare = static_cast<double>(columnRuns.gap) / total;
    if (!(gapShare > kMinGapShare && gapShare < kMaxGapShare)) return false;
    const RunCounts rowRuns = CountMaskRuns(rowMask);
    return static_cast<double>(rowRuns.ink + rowRuns.gap) / total < kMaxRowRunRatio;
}

float CImageAlgorithmCommon::CalculateEntropy(cv::Mat& histogram, int threshold) {
    if (IsEmptyImage(histogram)) return 0.0f;
    // Only a 256-bin single-precision histogram is meaningful here; anything else would be read
    // out of bounds, so it gets the neutral result too.
    if (histogram.type() != CV_32FC1 || histogram.total() != static_cast<size_t>(kGreyLevels)) return 0.0f;
    const cv::Mat bins = histogram.isContinuous() ? histogram : histogram.clone();
    const float* h = bins.ptr<float>();
    const int split = std::clamp(threshold, 0, kGreyLevels);

    float background = 0.0f;
    for (int i = 0; i < split; ++i) background += h[i];
    float foreground = 0.0f;
    for (int i = split; i < kGreyLevels; ++i) foreground += h[i];

    float backgroundEntropy = 0.0f;
    for (int i = 0; i < split; ++i) {
        if (h[i] == 0.0f) continue;
        const float p = h[i] / background;
        backgroundEntropy -= p * std::log(p);
    }
    float foregroundEntropy = 0.0f;
    for (int i = split; i < kGreyLevels; ++i) {
        if (h[i] == 0.0f) continue;
        const float p = h[i] / foreground;
        foregroundEntropy -= p * std::log(p);
    }
    return backgroundEntropy + foregroundEntropy;
}

bool CImageAlgorithmCommon::AutoGetCannyThreshold(cv::Mat& image, double& highThreshold,
                                                  double& lowThreshold) {
    if (IsEmptyImage(image) || image.channels() > 1) return false;
    cv::Mat histogram = GreyHistogram(image);
    // Kapur: the level that maximises the summed entropies of the two classes. A later level
    // replaces the best only when strictly better, so ties keep the lower level.
    float bestEntropy = 0.0f;
    int bestLevel = 0;
    for (int level = 0; level < kGreyLevels; ++level) {
        const float entropy = CalculateEntropy(histogram, level);
        if (entropy > bestEntropy) {
            bestEntropy = entropy;
            bestLevel = level;
        }
    }
    highThreshold = bestLevel;
    lowThreshold = bestLevel / 3.0;
    return true;
}

void CImageAlgorithmCommon::GammaTransform(cv::Mat src, cv::Mat& dst, float gamma) {
    if (IsEmptyImage(src)) return;
    cv::Mat table(1, kGreyLevels, CV_8U);
    uchar* entry = table.ptr<uchar>();
    const double exponent = gamma;
    for (int i = 0; i < kGreyLevels; ++i) {
        const double value = std::nearbyint(std::pow(i / 255.0, exponent) * 255.0);
        // Saturate to [0, 255]; a NaN (from a NaN gamma) maps to 0.
        entry[i] = value >= 255.0 ? 255 : (value > 0.0 ? static_cast<uchar>(value) : 0);
    }
    cv::LUT(src, table, dst);
}

double CImageAlgorithmCommon::SSIM(cv::Mat& imageA, cv::Mat& imageB, cv::Mat& ssimMap, int windowSize,
                                   float K1, float K2, float dynamicRange) {
    if (IsEmptyImage(imageA) || IsEmptyImage(imageB)) return 0.0;
    if (imageA.rows != imageB.rows || imageA.cols != imageB.cols) return 0.0;
    if (windowSize < 1 || K1 < 0.0f || K2 < 0.0f || dynamicRange < 1.0f) return 0.0;
    // A 1 x 1 window holds one sample: there is no variance to estimate and the unbiased
    // correction N / (N - 1) would divide by zero. It is answered like a rejected input.
    if (windowSize == 1) return 0.0;

    const int n = windowSize * windowSize;
    const float correction = static_cast<float>(n) / static_cast<float>(n - 1);
    const float c1 = (K1 * dynamicRange) * (K1 * dynamicRange);
    const float c2 = (K2 * dynamicRange) * (K2 * dynamicRange);
    // Means and moments are kept in floating point; double inputs stay double.
    const int depth = imageA.depth() == CV_64F ? CV_64F : CV_32F;

    const cv::Mat muA = BoxMean(imageA, windowSize, depth);
    const cv::Mat muB = BoxMean(imageB, windowSize, depth);
    // Products in the inputs' own element type: 8-bit products saturate at 255.
    const cv::Mat boxAA = BoxMean(imageA.mul(imageA), windowSize, depth);
    const cv::Mat boxBB = BoxMean(imageB.mul(imageB), windowSize, depth);
    const cv::Mat boxAB = BoxMean(imageA.mul(imageB), windowSize, depth);

    const cv::Mat muAA = muA.mul(muA);
    const cv::Mat muBB = muB.mul(muB);
    const cv::Mat muAB = muA.mul(muB);
    const cv::Mat varianceA = correction * (boxAA - muAA);
    const cv::Mat varianceB = correction * (boxBB - muBB);
    const cv::Mat covariance = correction * (boxAB - muAB);

    // Constants go to every channel (a plain scalar would reach the first channel only).
    const cv::Scalar constant1 = cv::Scalar::all(c1);
    const cv::Scalar constant2 = cv::Scalar::all(c2);
    const cv::Mat numerator = (2 * muAB + constant1).mul(2 * covariance + constant2);
    const cv::Mat denominator = (muAA + muBB + constant1).mul(varianceA + varianceB + constant2);
    cv::Mat map;
    cv::divide(numerator, denominator, map);

    const double result = cv::mean(map)[0];
    map.convertTo(ssimMap, CV_8U, 255.0);
    return result;
}
