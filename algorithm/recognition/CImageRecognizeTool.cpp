// The recognition facade. Every recogniser reaches its network through the process's recognition
// context and turns every failure into its neutral result; nothing is thrown to the caller.

#include "recognition/CImageRecognizeTool.h"

#include "recognition/HandwritingDetection.h"
#include "recognition/MainBodyDetection.h"
#include "recognition/ObjectDetection.h"
#include "recognition/PageClassification.h"
#include "recognition/PageNumberSearch.h"
#include "recognition/RecognitionContext.h"

namespace {

constexpr int kNoImageType = -1;  // RecognizeImageType: no answer

// The context, or null when it cannot be created (out of memory).
RecognitionContext* Context() {
    try {
        return &RecognitionContext::Instance();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

int CImageRecognizeTool::RecognizeImageType(cv::Mat& image) {
    RecognitionContext* context = Context();
    if (context == nullptr) return kNoImageType;
    return algorithm::ClassifyImageType(context->ImageTypeClassifier(), image);
}

Text_Rotate_Direction CImageRecognizeTool::RecognizeTextRotation(cv::Mat& image) {
    try {
        RecognitionContext* context = Context();
        if (context == nullptr) return TEXT_ROTATE_CLASS_0;
        const int direction = algorithm::ClassifyTextRotation(context->RotationClassifier(), image);
        return static_cast<Text_Rotate_Direction>(direction);
    } catch (...) {
        return TEXT_ROTATE_CLASS_0;
    }
}

bool CImageRecognizeTool::RecognizePageNum(cv::Mat& image, cv::Rect& pageNumRect) {
    RecognitionContext* context = Context();
    if (context == nullptr) return false;
    return algorithm::RecognizePageNumber(context->PageNumberClassifier(), image, pageNumRect);
}

bool CImageRecognizeTool::RecognizeHandWritten(cv::Mat& image, std::vector<cv::Mat>& regions) {
    try {
        RecognitionContext* context = Context();
        if (context == nullptr) {
            regions.clear();
            return false;
        }
        return algorithm::DetectHandwriting(context->HandwritingDetector(), image, regions);
    } catch (...) {
        regions.clear();
        return false;
    }
}

bool CImageRecognizeTool::RecognizeStamp(cv::Mat& image, std::vector<cv::Mat>& regions) {
    RecognitionContext* context = Context();
    if (context == nullptr) {
        regions.clear();
        return false;
    }
    return algorithm::DetectObjectsOnce(context->StampDetector(), image, regions);
}

bool CImageRecognizeTool::RecognizeIllustrationr(cv::Mat& image, std::vector<cv::Mat>& regions) {
    RecognitionContext* context = Context();
    if (context == nullptr) {
        regions.clear();
        return false;
    }
    // No model exists for illustrations: the slot is empty and the detection answers false.
    return algorithm::DetectObjectsOnce(context->IllustrationDetector(), image, regions);
}

cv::Rect CImageRecognizeTool::RecognizeMainBody(cv::Mat& image) {
    RecognitionContext* context = Context();
    if (context == nullptr) return cv::Rect();
    try {
        return algorithm::DetectMainBody(context->MainBodyDetector(), image);
    } catch (...) {
        return cv::Rect();
    }
}
