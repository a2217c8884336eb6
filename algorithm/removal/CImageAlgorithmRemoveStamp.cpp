// Red stamps: the frame of the stamp search.

#include "removal/CImageAlgorithmRemoveStamp.h"

#include "internal/InputCheck.h"

CImageAlgorithmRemoveStamp::CImageAlgorithmRemoveStamp() = default;
CImageAlgorithmRemoveStamp::~CImageAlgorithmRemoveStamp() = default;
CImageAlgorithmRemoveStamp::CImageAlgorithmRemoveStamp(const CImageAlgorithmRemoveStamp&) = default;
CImageAlgorithmRemoveStamp& CImageAlgorithmRemoveStamp::operator=(const CImageAlgorithmRemoveStamp&) =
    default;

bool CImageAlgorithmRemoveStamp::Excute(cv::Mat& image, cv::Rect& rect, cv::Mat& out) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RemoveStamp(image, rect, out);
}

// Not built yet: answers false and leaves rect and out as they are.
bool CImageAlgorithmRemoveStamp::RemoveStamp(cv::Mat&, cv::Rect&, cv::Mat&) { return false; }
