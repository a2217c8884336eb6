// The single-word OCR reader: one shared engine, neutral answers for bad crops, colour read like
// its grey conversion, and rendered digits read back.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "recognition/OcrWordReader.h"

namespace {

// A word rendered in black on white with a margin around it, large enough for the engine.
cv::Mat RenderWord(const std::string& word, int type = CV_8UC1) {
    constexpr double kFontScale = 3.0;
    constexpr int kThickness = 6;
    constexpr int kMargin = 20;
    int baseline = 0;
    const cv::Size size = cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, kFontScale, kThickness, &baseline);
    cv::Mat image(size.height + baseline + 2 * kMargin, size.width + 2 * kMargin, type, cv::Scalar::all(255));
    cv::putText(image, word, cv::Point(kMargin, kMargin + size.height), cv::FONT_HERSHEY_SIMPLEX, kFontScale,
                cv::Scalar::all(0), kThickness, cv::LINE_AA);
    return image;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \n\r\t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \n\r\t");
    return text.substr(first, last - first + 1);
}

TEST(RecognitionOcr, EngineIsReadyWithTheDataBesideTheProgram) {
    EXPECT_TRUE(RecognitionContext::Instance().Ocr().IsReady());
}

TEST(RecognitionOcr, EmptyOrForeignImagesAnswerFalseAndLeaveOutputsUntouched) {
    const cv::Mat cases[] = {cv::Mat(), cv::Mat(0, 10, CV_8UC1), cv::Mat(20, 20, CV_16UC1, cv::Scalar(0)),
                             cv::Mat(20, 20, CV_8UC2, cv::Scalar::all(0))};
    for (const cv::Mat& image : cases) {
        std::string text = "unchanged";
        int confidence = -7;
        EXPECT_FALSE(algorithm::ReadSingleWord(image, text, confidence));
        EXPECT_EQ(text, "unchanged");
        EXPECT_EQ(confidence, -7);
    }
}

TEST(RecognitionOcr, RenderedDigitsAreReadAsThoseDigits) {
    for (const std::string word : {"7", "42", "58", "314"}) {
        std::string text;
        int confidence = -1;
        ASSERT_TRUE(algorithm::ReadSingleWord(RenderWord(word), text, confidence)) << word;
        EXPECT_EQ(Trimmed(text), word);
        EXPECT_GE(confidence, 0);
        EXPECT_LE(confidence, 100);
    }
}

TEST(RecognitionOcr, ColourCropIsReadLikeItsGreyConversion) {
    cv::Mat colour = RenderWord("58", CV_8UC3);
    // Tint paper and ink differently per channel so the weighting matters.
    colour.forEach<cv::Vec3b>([](cv::Vec3b& pixel, const int*) {
        pixel = pixel[0] > 128 ? cv::Vec3b(250, 235, 220) : cv::Vec3b(90, 20, 60);
    });
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);

    std::string colourText;
    std::string greyText;
    int colourConfidence = -1;
    int greyConfidence = -2;
    ASSERT_TRUE(algorithm::ReadSingleWord(colour, colourText, colourConfidence));
    ASSERT_TRUE(algorithm::ReadSingleWord(grey, greyText, greyConfidence));
    EXPECT_EQ(colourText, greyText);
    EXPECT_EQ(colourConfidence, greyConfidence);
    EXPECT_FALSE(Trimmed(colourText).empty());
}

// Tiny, blank and strided crops are read without a crash or a message; the engine stays usable.
TEST(RecognitionOcr, DegenerateCropsKeepTheEngineUsable) {
    const cv::Mat page = RenderWord("314");
    const cv::Mat cases[] = {cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), cv::Mat(3, 200, CV_8UC1, cv::Scalar(255)),
                             cv::Mat(120, 120, CV_8UC1, cv::Scalar(255)),
                             page(cv::Rect(0, 0, page.cols, 30))};
    for (const cv::Mat& image : cases) {
        std::string text;
        int confidence = 0;
        EXPECT_NO_THROW(algorithm::ReadSingleWord(image, text, confidence));
    }
    // A crop of a larger image (row stride above its width) is read from its own pixels.
    cv::Mat wide(page.rows, page.cols + 333, CV_8UC1, cv::Scalar(255));
    page.copyTo(wide(cv::Rect(0, 0, page.cols, page.rows)));
    std::string text;
    int confidence = 0;
    ASSERT_TRUE(algorithm::ReadSingleWord(wide(cv::Rect(0, 0, page.cols, page.rows)), text, confidence));
    EXPECT_EQ(Trimmed(text), "314");
}

}  // namespace
