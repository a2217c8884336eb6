// The recognition facade. Every recogniser reaches the shared networks and the OCR engine
// through RecognitionContext::Instance() and turns every failure into its neutral result.
//
// The networks and the OCR engine are not loaded yet, so each recogniser answers its neutral
// result: -1, direction 0, false or an empty rectangle.

#include "recognition/CImageRecognizeTool.h"

#include "internal/ImageChecks.h"
#include "recognition/RecognitionContext.h"

namespace {

constexpr int kNoImageType = -1;  // RecognizeImageType: no answer

// True when the image can be recognised and the shared context is available.
bool CanRecognize(const cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    try {
        RecognitionContext::Instance();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

int CImageRecognizeTool::RecognizeImageType(cv::Mat& image) {
    if (!CanRecognize(image)) return kNoImageType;
    return kNoImageType;  // not built yet: no image-type network
}

Text_Rotate_Direction CImageRecognizeTool::RecognizeTextRotation(cv::Mat& image) {
    if (!CanRecognize(image)) return TEXT_ROTATE_CLASS_0;
    return TEXT_ROTATE_CLASS_0;  // not built yet: no rotation network
}

bool CImageRecognizeTool::RecognizePageNum(cv::Mat& image, cv::Rect&) {
    if (!CanRecognize(image)) return false;
    return false;  // not built yet: no page-number network
}

bool CImageRecognizeTool::RecognizeHandWritten(cv::Mat& image, std::vector<cv::Mat>&) {
    if (!CanRecognize(image)) return false;
    return false;  // not built yet: no handwriting network
}

bool CImageRecognizeTool::RecognizeStamp(cv::Mat& image, std::vector<cv::Mat>&) {
    if (!CanRecognize(image)) return false;
    return false;  // not built yet: no stamp network
}

bool CImageRecognizeTool::RecognizeIllustrationr(cv::Mat& image, std::vector<cv::Mat>&) {
    if (!CanRecognize(image)) return false;
    return false;  // no illustration model exists: the detector slot stays empty
}

cv::Rect CImageRecognizeTool::RecognizeMainBody(cv::Mat& image) {
    if (!CanRecognize(image)) return cv::Rect();
    return cv::Rect();  // not built yet: no main-body network
}
