// Black scanner borders: the frame of the border search.

#include "removal/CImageAlgorithmRemoveBlackBorder.h"

#include "internal/GreyLevels.h"
#include "internal/InputCheck.h"

CImageAlgorithmRemoveBlackBorder::CImageAlgorithmRemoveBlackBorder()
    : lightThreshold(algorithm::kPaperWhiteLevel),
      scale(1.0f),
      darkLimit(200),
      largeDarkLimit(2000),
      mediumSize(50),
      smallSize(30),
      thinSize(10),
      pageNumSize(35),
      marginRatio(0.08f),
      maskDistance(8),
      contentLeft(0),
      contentRight(0),
      contentTop(0),
      contentBottom(0) {}

CImageAlgorithmRemoveBlackBorder::~CImageAlgorithmRemoveBlackBorder() = default;
CImageAlgorithmRemoveBlackBorder::CImageAlgorithmRemoveBlackBorder(const CImageAlgorithmRemoveBlackBorder&) =
    default;
CImageAlgorithmRemoveBlackBorder& CImageAlgorithmRemoveBlackBorder::operator=(
    const CImageAlgorithmRemoveBlackBorder&) = default;

bool CImageAlgorithmRemoveBlackBorder::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeBlackBorder(image);
}

std::vector<cv::Rect> CImageAlgorithmRemoveBlackBorder::GetBlackBorderRegions() const {
    return borderRegions;
}

// Not built yet: answers false and finds nothing.
bool CImageAlgorithmRemoveBlackBorder::RecognizeBlackBorder(cv::Mat&) { return false; }
