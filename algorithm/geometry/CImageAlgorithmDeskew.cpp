// Skew measurement from smeared text lines.
//
// The page is binarised with Otsu's threshold and inverted (ink 255), then dilated with a wide,
// one-pixel-high kernel so that the characters of each text line merge into one horizontal bar.
// The contours of the bars are simplified and each large enough bar votes the folded angle of its
// minimum-area rectangle into half-degree bins. The fullest bin wins (the one nearest to zero on
// equal counts) and its angles, except those that are practically zero, are averaged.
//
// Excute does the binarisation and the smearing in one pass per row into a single framed work
// image (no full-size binary image, no copy for the contour tracer), with a histogram and a
// dilation that give the same images as OpenCV's Otsu threshold and dilate; Preprocess keeps the
// separate binary and smeared images for callers of the steps.
//
// Two independent estimators are offered as static functions for the host: the mean angle of the
// long Hough segments of a binary page, and the angle of the minimum-area rectangle of all ink.

#include "geometry/CImageAlgorithmDeskew.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "internal/FramedContourImage.h"
#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/HorizontalDilation.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/OtsuThreshold.h"
#include "internal/PageScale.h"
#include "internal/RectAngle.h"

namespace {

// Pages measured: 8-bit grey, BGR or BGRA.
constexpr algorithm::InputContract kAcceptedInput = algorithm::kGreyBgrOrBgraPage;

// Half width in pixels (at scale 1.0) of the horizontal smearing kernel: a kernel of
// 2 x 24 + 1 = 49 x 1 pixels closes the gaps between the characters and words of a line.
constexpr int kSmearHalfWidthPx = 24;

// Nominal threshold handed to the Otsu binarisation; Otsu replaces it.
constexpr double kNominalThreshold = algorithm::kPaperWhiteLevel;

// Value of ink in the binary and smeared images.
constexpr double kInkValue = 255.0;

// A contour is skipped when its area is below this many square pixels (times scale) and its open
// arc length is below a third of the page width.
constexpr float kMinBarAreaPx2 = 15000.0f;
constexpr int kMinBarLengthDivisor = 3;

// Douglas-Peucker tolerance for the bar outlines, pixels.
constexpr double kPolygonTolerancePx = 2.0;

// Vote bins: angles in hundredths of a degree, truncated to multiples of 50 (half a degree).
constexpr float kHundredthsPerDegree = 100.0f;
constexpr int kBinWidthHundredths = 50;
// Key of the bin (-0.5, 0) degrees, which truncation would otherwise merge with [0, 0.5).
constexpr int kSmallNegativeKey = -1;

// Angles within this many degrees of zero are left out of the average of the winning bin.
constexpr float kNearZeroDegrees = 0.01f;

// CalcSkewAngleByLines: Hough accumulator threshold (votes), minimum segment length as a
// fraction of the page width, largest gap within a segment (pixels), largest angle (radians).
constexpr int kHoughVotes = 100;
constexpr float kHoughMinLengthDivisor = 5.0f;
constexpr double kHoughMaxGapPx = 10.0;
constexpr double kMaxLineAngleRad = CV_PI / 4.0;

// CalcSkewAngleByRect: grey level above which a sample counts as paper.
constexpr double kPaperThreshold = 200.0;

int BinKey(float angle) {
    const int hundredths = static_cast<int>(angle * kHundredthsPerDegree);  // truncates toward zero
    const int key = hundredths / kBinWidthHundredths * kBinWidthHundredths;
    return (angle < 0.0f && key == 0) ? kSmallNegativeKey : key;
}

// Key magnitude used to prefer bins near zero; the key -1 stands for (-0.5, 0) and ranks just
// behind bin 0.
int KeyMagnitude(int key) { return std::abs(key); }

// The bins of the vote (the class's AngleLevels).
using AngleBins = std::map<int, std::vector<float>>;

// Half width h of the (2h + 1) x 1 smearing kernel for a page scale.
int SmearHalfWidth(float scale) { return algorithm::ScaleThreshold(kSmearHalfWidthPx, scale); }

// Votes every large enough contour (found on an image cols wide) into bins.
void VoteContours(const std::vector<std::vector<cv::Point>>& contours, int cols, float scale,
                  AngleBins& bins) {
    const float minArea = kMinBarAreaPx2 * scale;
    const int minLength = cols / kMinBarLengthDivisor;
    std::vector<cv::Point> polygon;
    for (const std::vector<cv::Point>& contour : contours) {
        const double area = cv::contourArea(contour);
        if (area < minArea && cv::arcLength(contour, false) < minLength) continue;

        cv::approxPolyDP(contour, polygon, kPolygonTolerancePx, true);
        const float angle = algorithm::FoldedRectAngle(cv::minAreaRect(polygon));
        bins[BinKey(angle)].push_back(angle);
    }
}

// The vote of a whole 8-bit grey page in one pass per row: each grey row is binarised at the
// page's Otsu threshold (ink 255) and smeared straight into a framed work image, whose contours
// are then traced in place. Same bins as Preprocess followed by GetAngleLevelFromBlock.
void VoteGreyPage(const cv::Mat& grey, float scale, AngleBins& bins) {
    const uchar threshold = static_cast<uchar>(algorithm::OtsuThreshold(grey));
    algorithm::FramedContourImage smeared(grey.rows, grey.cols);
    algorithm::HorizontalDilation smear(grey.cols, SmearHalfWidth(scale));
    for (int y = 0; y < grey.rows; ++y) smear.DilateInkRow(grey.ptr<uchar>(y), threshold, smeared.Row(y));

    std::vector<std::vector<cv::Point>> contours;
    smeared.FindContours(contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    VoteContours(contours, grey.cols, scale, bins);
}

}  // namespace

CImageAlgorithmDeskew::CImageAlgorithmDeskew() : scale(1.0f), skewAngle(0.0f) {}

CImageAlgorithmDeskew::~CImageAlgorithmDeskew() = default;

bool CImageAlgorithmDeskew::Excute(cv::Mat& image) { return ComputeSkewAngle(image, skewAngle); }

float CImageAlgorithmDeskew::GetSkewAngle() { return skewAngle; }

bool CImageAlgorithmDeskew::ComputeSkewAngle(cv::Mat& image, float& angle) {
    const algorithm::InputFit fit = algorithm::CheckInput(image, kAcceptedInput);
    // No grey weighting is defined for other channel counts.
    if (fit == algorithm::InputFit::Empty || fit == algorithm::InputFit::OtherChannels) return false;

    AngleLevels angleLevels;
    if (fit == algorithm::InputFit::Accepted) {
        cv::Mat grey;
        algorithm::MakeBlueFirstGrey(image, grey);
        scale = algorithm::LongSideScale(image);
        VoteGreyPage(grey, scale, angleLevels);
    } else {
        // Other depths are outside the contract; the separate steps pass them to OpenCV, which
        // handles or refuses them.
        cv::Mat grey;
        cv::Mat binary;
        cv::Mat smeared;
        if (!Preprocess(image, grey, binary, smeared)) return false;
        GetAngleLevelFromBlock(smeared, angleLevels);
    }
    if (angleLevels.empty()) return false;

    ComputeSkewByAngleLevel(angleLevels, angle);
    return true;
}

bool CImageAlgorithmDeskew::Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary, cv::Mat& smeared) {
    if (algorithm::IsEmptyImage(image)) return false;
    // No grey weighting is defined for other channel counts: preprocessing fails.
    if (!algorithm::MakeBlueFirstGrey(image, grey)) return false;

    scale = algorithm::LongSideScale(image);
    const int halfWidth = SmearHalfWidth(scale);

    if (grey.type() == CV_8UC1) {
        // Otsu threshold (the level cv::threshold's THRESH_OTSU finds), inverted: ink 255, paper 0.
        const double threshold = algorithm::OtsuThreshold(grey);
        cv::threshold(grey, binary, threshold, kInkValue, cv::THRESH_BINARY_INV);
        // Smear each text line into a bar; beyond the border counts as empty.
        algorithm::DilateHorizontally(binary, smeared, halfWidth);
        return true;
    }

    // Other depths (outside the contract): OpenCV's own Otsu threshold and dilation.
    cv::threshold(grey, binary, kNominalThreshold, kInkValue, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    // The constant border of dilate defaults to "empty".
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halfWidth + 1, 1));
    cv::dilate(binary, smeared, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    return true;
}

bool CImageAlgorithmDeskew::GetAngleLevelFromBlock(cv::Mat& smeared, AngleLevels& angleLevels) {
    if (algorithm::IsEmptyImage(smeared)) return true;

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(smeared, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    VoteContours(contours, smeared.cols, scale, angleLevels);
    return true;
}

void CImageAlgorithmDeskew::ComputeSkewByAngleLevel(AngleLevels& angleLevels, float& angle) {
    if (angleLevels.empty()) return;

    // Fullest bin; on equal counts the key nearest to zero, and of -k and +k the lower (the map
    // is visited in ascending key order, so only a strictly nearer key replaces the choice).
    auto best = angleLevels.end();
    for (auto it = angleLevels.begin(); it != angleLevels.end(); ++it) {
        if (best == angleLevels.end() || it->second.size() > best->second.size() ||
            (it->second.size() == best->second.size() &&
             KeyMagnitude(it->first) < KeyMagnitude(best->first))) {
            best = it;
        }
    }

    float sum = 0.0f;
    int count = 0;
    for (float value : best->second) {
        if (std::fabs(value) <= kNearZeroDegrees) continue;
        sum += value;
        ++count;
    }
    if (count > 0) angle = sum / static_cast<float>(count);
}

float CImageAlgorithmDeskew::CalcSkewAngleByLines(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return 0.0f;

    cv::Mat ink;
    cv::bitwise_not(image, ink);
    std::vector<cv::Vec4i> segments;
    const double minLength = static_cast<float>(image.cols) / kHoughMinLengthDivisor;
    cv::HoughLinesP(ink, segments, 1.0, CV_PI / 180.0, kHoughVotes, minLength, kHoughMaxGapPx);

    double sum = 0.0;
    int count = 0;
    for (const cv::Vec4i& s : segments) {
        const double a = std::atan2(static_cast<double>(s[3] - s[1]), static_cast<double>(s[2] - s[0]));
        if (std::fabs(a) > kMaxLineAngleRad) continue;
        sum += a;
        ++count;
    }
    // Without a qualifying segment there is no evidence of skew: report none rather than the
    // NaN of an empty mean.
    if (count == 0) return 0.0f;
    return static_cast<float>(sum / count * 180.0 / CV_PI);
}

float CImageAlgorithmDeskew::CalcSkewAngleByRect(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return 0.0f;

    cv::Mat ink;
    cv::threshold(image, ink, kPaperThreshold, 255.0, cv::THRESH_BINARY_INV);
    // Drop single specks before taking the extent of the ink.
    cv::erode(ink, ink, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));

    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);  // row-major order
    if (points.empty()) return 0.0f;
    return algorithm::FoldedRectAngle(cv::minAreaRect(points));
}
