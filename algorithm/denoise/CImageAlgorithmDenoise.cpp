// Noise without layout analysis: the frame of the search and the page-size limits.

#include "denoise/CImageAlgorithmDenoise.h"

#include "internal/InputCheck.h"
#include "internal/PageScale.h"

namespace {

// Limits at A4 300 dpi, scaled by the page's size factor.
constexpr int kBaseSmallInkLimit = 400;  // ink pixels
constexpr int kBaseTallHeight = 20;      // pixels
constexpr int kBaseMarginHeight = 36;    // pixels

}  // namespace

CImageAlgorithmDenoise::CImageAlgorithmDenoise(int sideA, int sideB)
    : binaryThreshold(240.0),
      smearDistance(20),
      smallInkLimit(kBaseSmallInkLimit),
      tallHeight(kBaseTallHeight),
      marginHeight(kBaseMarginHeight),
      scale(algorithm::PageScaleFromSides(sideA, sideB, algorithm::SideFactorChoice::Larger)) {
    smallInkLimit = algorithm::ScaleThreshold(kBaseSmallInkLimit, scale);
    tallHeight = algorithm::ScaleThreshold(kBaseTallHeight, scale);
    marginHeight = algorithm::ScaleThreshold(kBaseMarginHeight, scale);
}

CImageAlgorithmDenoise::~CImageAlgorithmDenoise() = default;
CImageAlgorithmDenoise::CImageAlgorithmDenoise(const CImageAlgorithmDenoise&) = default;
CImageAlgorithmDenoise& CImageAlgorithmDenoise::operator=(const CImageAlgorithmDenoise&) = default;

bool CImageAlgorithmDenoise::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeNoise(image);
}

std::vector<cv::Rect> CImageAlgorithmDenoise::GetNoiseRegions() const { return noiseRegions; }

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmDenoise::RecognizeNoise(cv::Mat&) { return false; }
