// Margin marks: the frame of the mark search and the per-page limits.
//
// Every run first measures the page against the A4 reference (ComputeParamRate) and scales the
// dark-pixel limits and the mask distance from their base values, so one object gives the same
// limits for the same page however often it runs.

#include "removal/CImageAlgorithmRemoveMark.h"

#include <algorithm>
#include <cmath>

#include "internal/ImageChecks.h"
#include "internal/PageScale.h"

namespace {

constexpr int kBaseMinDark = 200;            // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaxDark = 3000;           // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaskDistance = 8;         // pixels on an A4 page at 300 dpi
constexpr float kMaskRateTolerance = 0.25f;  // rate within 1 +- this keeps the base distance

// Page size factor rules for non-A4 scans.
constexpr float kCloseFactors = 0.2f;  // side factors this close: take the larger
constexpr float kNearUnitLow = 0.9f;   // a side factor in (0.9, 1.1) is trusted alone
constexpr float kNearUnitHigh = 1.1f;
constexpr float kModerateFactors = 0.4f;  // side factors this close: still take the larger

}  // namespace

CImageAlgorithmRemoveMark::CImageAlgorithmRemoveMark()
    : rate(1.0f),
      lightThreshold(220),
      marginRatio(0.1f),
      contentLeft(0),
      contentRight(0),
      contentTop(0),
      contentBottom(0),
      minDark(kBaseMinDark),
      maxDark(kBaseMaxDark),
      maskDistance(kBaseMaskDistance) {}

CImageAlgorithmRemoveMark::~CImageAlgorithmRemoveMark() = default;
CImageAlgorithmRemoveMark::CImageAlgorithmRemoveMark(const CImageAlgorithmRemoveMark&) = default;
CImageAlgorithmRemoveMark& CImageAlgorithmRemoveMark::operator=(const CImageAlgorithmRemoveMark&) = default;

bool CImageAlgorithmRemoveMark::Excute(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    rate = ComputeParamRate(image);
    minDark = algorithm::RoundHalfAway(static_cast<float>(kBaseMinDark) * rate);
    maxDark = algorithm::RoundHalfAway(static_cast<float>(kBaseMaxDark) * rate);
    maskDistance = std::fabs(rate - 1.0f) > kMaskRateTolerance
                       ? algorithm::RoundHalfAway(static_cast<float>(kBaseMaskDistance) * rate)
                       : kBaseMaskDistance;
    return RecognizeMark(image);
}

std::vector<cv::Rect> CImageAlgorithmRemoveMark::GetMarkRegions() const { return markRegions; }

float CImageAlgorithmRemoveMark::ComputeParamRate(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return 1.0f;
    const algorithm::PageSideFactors sides = algorithm::MeasurePageSides(image.rows, image.cols);
    const float rL = sides.longFactor;
    const float rS = sides.shortFactor;
    if (sides.a4Shaped) return rL;
    const float difference = std::fabs(rL - rS);
    if (difference < kCloseFactors) return std::max(rL, rS);
    if (rL > kNearUnitLow && rL < kNearUnitHigh) return rL;
    if (rS > kNearUnitLow && rS < kNearUnitHigh) return rS;
    if (difference < kModerateFactors) return std::max(rL, rS);
    return (rL + rS) / 2.0f;
}

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmRemoveMark::RecognizeMark(cv::Mat&) { return false; }
