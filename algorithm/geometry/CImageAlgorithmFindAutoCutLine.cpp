// Cut line between two facing pages: the frame of the search and the midpoint of the result.

#include "geometry/CImageAlgorithmFindAutoCutLine.h"

#include "internal/InputCheck.h"

CImageAlgorithmFindAutoCutLine::CImageAlgorithmFindAutoCutLine()
    : cutLine(0, 0, 0, 0), scale(1.0f), verticalCutLines(true) {}

CImageAlgorithmFindAutoCutLine::~CImageAlgorithmFindAutoCutLine() = default;
CImageAlgorithmFindAutoCutLine::CImageAlgorithmFindAutoCutLine(const CImageAlgorithmFindAutoCutLine&) =
    default;
CImageAlgorithmFindAutoCutLine& CImageAlgorithmFindAutoCutLine::operator=(
    const CImageAlgorithmFindAutoCutLine&) = default;

bool CImageAlgorithmFindAutoCutLine::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return FindCutLine(image);
}

cv::Vec<int, 4> CImageAlgorithmFindAutoCutLine::GetAuotCutLine() const { return cutLine; }

bool CImageAlgorithmFindAutoCutLine::IsVerticalCutLines() const { return verticalCutLines; }

cv::Point_<float> CImageAlgorithmFindAutoCutLine::GetAuotCutLineCenterPoint() const {
    constexpr float kHalf = 0.5f;
    return cv::Point_<float>(static_cast<float>(cutLine[0] + cutLine[2]) * kHalf,
                             static_cast<float>(cutLine[1] + cutLine[3]) * kHalf);
}

// Not built yet: answers false and leaves the cut line as it is.
bool CImageAlgorithmFindAutoCutLine::FindCutLine(cv::Mat&) { return false; }
