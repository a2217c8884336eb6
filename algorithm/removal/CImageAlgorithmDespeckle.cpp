// Specks: the frame of the speck search.

#include "removal/CImageAlgorithmDespeckle.h"

#include "internal/GreyLevels.h"
#include "internal/InputCheck.h"

CImageAlgorithmDespeckle::CImageAlgorithmDespeckle()
    : lightThreshold(algorithm::kPaperWhiteLevel), rowGap(20) {}

CImageAlgorithmDespeckle::~CImageAlgorithmDespeckle() = default;
CImageAlgorithmDespeckle::CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle&) = default;
CImageAlgorithmDespeckle& CImageAlgorithmDespeckle::operator=(const CImageAlgorithmDespeckle&) = default;

bool CImageAlgorithmDespeckle::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeSpeckles(image);
}

std::vector<cv::Rect> CImageAlgorithmDespeckle::GetSpeckleRegions() const { return speckleRegions; }

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmDespeckle::RecognizeSpeckles(cv::Mat&) { return false; }
