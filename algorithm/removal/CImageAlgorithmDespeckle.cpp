// Specks: the frame of the speck search.

#include "removal/CImageAlgorithmDespeckle.h"

#include "internal/ImageChecks.h"

CImageAlgorithmDespeckle::CImageAlgorithmDespeckle() : lightThreshold(220.0), rowGap(20) {}

CImageAlgorithmDespeckle::~CImageAlgorithmDespeckle() = default;
CImageAlgorithmDespeckle::CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle&) = default;
CImageAlgorithmDespeckle& CImageAlgorithmDespeckle::operator=(const CImageAlgorithmDespeckle&) = default;

bool CImageAlgorithmDespeckle::Excute(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    return RecognizeSpeckles(image);
}

std::vector<cv::Rect> CImageAlgorithmDespeckle::GetSpeckleRegions() const { return speckleRegions; }

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmDespeckle::RecognizeSpeckles(cv::Mat&) { return false; }
