// The trained rotation classifier tells the quarter turn of drawn text pages: class k is a page
// turned k quarter turns clockwise.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <Algorithm.h>

#include "TestPages.h"

namespace {

cv::Mat Turned(const cv::Mat& page, int quarterTurns) {
    static const int kCodes[] = {-1, cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    if (quarterTurns == 0) return page.clone();
    cv::Mat out;
    cv::rotate(page, out, kCodes[quarterTurns]);
    return out;
}

cv::Mat Bgr(const cv::Mat& grey) {
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

struct RotationCase {
    const char* name;
    int dpi;
    unsigned seed;
};

class TrainedRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(TrainedRotation, AnswersEachQuarterTurn) {
    testpages::TextPageOptions options = testpages::TextPageOptionsAtDpi(GetParam().dpi);
    options.seed = GetParam().seed;
    const cv::Mat page = Bgr(testpages::DrawTextPage(options));
    for (int k = 0; k < 4; ++k) {
        cv::Mat turned = Turned(page, k);
        EXPECT_EQ(static_cast<int>(CImageRecognizeTool::RecognizeTextRotation(turned)), k) << "turned " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, TrainedRotation,
                         testing::Values(RotationCase{"a4_300dpi", 300, 1u},
                                         RotationCase{"a4_150dpi", 150, 5u},
                                         RotationCase{"a4_100dpi", 100, 9u}),
                         [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

}  // namespace
