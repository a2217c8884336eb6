// The shared recognition context exists once the library is loaded, is created once however
// many threads ask, and the recognisers never throw and answer bad input neutrally.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <set>
#include <thread>
#include <vector>

#include "Algorithm.h"
#include "recognition/RecognitionContext.h"

namespace {

TEST(FrameRecognitionContext, ExistsOnceLibraryIsLoaded) { EXPECT_TRUE(RecognitionContext::Exists()); }

TEST(FrameRecognitionContext, EveryThreadGetsTheSameContext) {
    constexpr int kThreads = 8;
    // After an unload the next request hands out the context again; many threads ask at once.
    RecognitionContext::Forget();
    ASSERT_FALSE(RecognitionContext::Exists());

    std::vector<const RecognitionContext*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[static_cast<size_t>(i)] = &RecognitionContext::Instance(); });
    }
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(std::set<const RecognitionContext*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_TRUE(RecognitionContext::Exists());
    EXPECT_EQ(&RecognitionContext::Instance(), seen[0]);
}

TEST(FrameRecognizeTool, EmptyImageGivesNeutralResults) {
    cv::Mat empty;
    EXPECT_EQ(CImageRecognizeTool::RecognizeImageType(empty), -1);
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(empty), TEXT_ROTATE_CLASS_0);

    cv::Rect pageNum(1, 2, 3, 4);
    EXPECT_FALSE(CImageRecognizeTool::RecognizePageNum(empty, pageNum));
    EXPECT_EQ(pageNum, cv::Rect(1, 2, 3, 4));

    std::vector<cv::Mat> found;
    EXPECT_FALSE(CImageRecognizeTool::RecognizeHandWritten(empty, found));
    EXPECT_FALSE(CImageRecognizeTool::RecognizeStamp(empty, found));
    EXPECT_FALSE(CImageRecognizeTool::RecognizeIllustrationr(empty, found));
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(CImageRecognizeTool::RecognizeMainBody(empty).empty());
}

// Whatever the networks say, the answers stay in their documented ranges and nothing throws;
// the page is not modified.
TEST(FrameRecognizeTool, PageAnswersStayInRangeAndLeavePageUnchanged) {
    for (int type : {CV_8UC1, CV_8UC3}) {
        cv::Mat page(400, 300, type, cv::Scalar::all(255));
        const cv::Mat before = page.clone();

        int imageType = 0;
        EXPECT_NO_THROW(imageType = CImageRecognizeTool::RecognizeImageType(page));
        EXPECT_GE(imageType, -1);
        EXPECT_LE(imageType, 4);

        Text_Rotate_Direction rotation = TEXT_ROTATE_CLASS_0;
        EXPECT_NO_THROW(rotation = CImageRecognizeTool::RecognizeTextRotation(page));
        EXPECT_GE(rotation, 0);
        EXPECT_LE(rotation, 3);

        cv::Rect pageNum;
        std::vector<cv::Mat> found;
        EXPECT_NO_THROW(CImageRecognizeTool::RecognizePageNum(page, pageNum));
        EXPECT_NO_THROW(CImageRecognizeTool::RecognizeHandWritten(page, found));
        EXPECT_NO_THROW(CImageRecognizeTool::RecognizeStamp(page, found));
        EXPECT_NO_THROW(CImageRecognizeTool::RecognizeIllustrationr(page, found));

        cv::Rect body;
        EXPECT_NO_THROW(body = CImageRecognizeTool::RecognizeMainBody(page));
        EXPECT_EQ(body & cv::Rect(0, 0, page.cols, page.rows), body);

        EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0);
    }
}

}  // namespace
