// Margin marks: the frame of the mark search and the per-page limits.
//
// Every run first measures the page against the A4 reference (ComputeParamRate) and scales the
// dark-pixel limits and the mask distance from their base values, so one object gives the same
// limits for the same page however often it runs.

#include "removal/CImageAlgorithmRemoveMark.h"

#include <algorithm>
#include <cmath>

#include "internal/GreyLevels.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"

namespace {

constexpr int kBaseMinDark = 200;            // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaxDark = 3000;           // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaskDistance = 8;         // pixels on an A4 page at 300 dpi
constexpr float kMaskRateTolerance = 0.25f;  // rate within 1 +- this keeps the base distance

}  // namespace

CImageAlgorithmRemoveMark::CImageAlgorithmRemoveMark()
    : rate(1.0f),
      lightThreshold(algorithm::kPaperWhiteLevel),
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
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    rate = ComputeParamRate(image);
    minDark = algorithm::ScaleThreshold(kBaseMinDark, rate);
    maxDark = algorithm::ScaleThreshold(kBaseMaxDark, rate);
    maskDistance = std::fabs(rate - 1.0f) > kMaskRateTolerance
                       ? algorithm::ScaleThreshold(kBaseMaskDistance, rate)
                       : kBaseMaskDistance;
    return RecognizeMark(image);
}

std::vector<cv::Rect> CImageAlgorithmRemoveMark::GetMarkRegions() const { return markRegions; }

float CImageAlgorithmRemoveMark::ComputeParamRate(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return 1.0f;
    return algorithm::PageScaleFromSides(image.rows, image.cols, algorithm::SideFactorChoice::Graded);
}

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmRemoveMark::RecognizeMark(cv::Mat&) { return false; }
