// Punch holes: the frame of the hole search.

#include "removal/CImageAlgorithmRemovePinhole.h"

#include "internal/InputCheck.h"

CImageAlgorithmRemovePinhole::CImageAlgorithmRemovePinhole() : scale(1.0f) {}

CImageAlgorithmRemovePinhole::~CImageAlgorithmRemovePinhole() = default;
CImageAlgorithmRemovePinhole::CImageAlgorithmRemovePinhole(const CImageAlgorithmRemovePinhole&) = default;
CImageAlgorithmRemovePinhole& CImageAlgorithmRemovePinhole::operator=(const CImageAlgorithmRemovePinhole&) =
    default;

bool CImageAlgorithmRemovePinhole::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizePinhole(image);
}

std::vector<cv::Point3_<float>> CImageAlgorithmRemovePinhole::GetPinholeRegions() const { return pinholes; }

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmRemovePinhole::RecognizePinhole(cv::Mat&) { return false; }
