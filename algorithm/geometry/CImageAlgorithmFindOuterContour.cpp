// Page outline of a scan: the frame of the corner search.

#include "geometry/CImageAlgorithmFindOuterContour.h"

#include "internal/InputCheck.h"

CImageAlgorithmFindOuterContour::CImageAlgorithmFindOuterContour() = default;
CImageAlgorithmFindOuterContour::~CImageAlgorithmFindOuterContour() = default;
CImageAlgorithmFindOuterContour::CImageAlgorithmFindOuterContour(const CImageAlgorithmFindOuterContour&) =
    default;
CImageAlgorithmFindOuterContour& CImageAlgorithmFindOuterContour::operator=(
    const CImageAlgorithmFindOuterContour&) = default;

bool CImageAlgorithmFindOuterContour::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return ExcuteFinding(image);
}

std::vector<cv::Point_<float>> CImageAlgorithmFindOuterContour::GetOuterPoints() const { return outerPoints; }

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmFindOuterContour::ExcuteFinding(cv::Mat&) { return false; }
