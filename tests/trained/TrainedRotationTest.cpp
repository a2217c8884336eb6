// The trained text-rotation classifier: a text page turned by each quarter turn is answered with
// that turn, at the resolutions scans come in. Upside down is the case a network that only tells
// lines from columns gets wrong.

#include <gtest/gtest.h>

#include <Algorithm.h>

#include "TestPages.h"
#include "TrainedPages.h"

namespace {

using trainedpages::Bgr;
using trainedpages::Turned;

struct RotationCase {
    int dpi;
    unsigned seed;  // words and line ends of the page
};

class TrainedRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(TrainedRotation, AnswersEveryQuarterTurnOfATextPage) {
    testpages::TextPageOptions options = testpages::TextPageOptionsAtDpi(GetParam().dpi);
    options.seed = GetParam().seed;
    const cv::Mat upright = Bgr(testpages::DrawTextPage(options));
    for (int turn = 0; turn < 4; ++turn) {
        cv::Mat page = Turned(upright, turn);
        EXPECT_EQ(static_cast<int>(CImageRecognizeTool::RecognizeTextRotation(page)), turn)
            << GetParam().dpi << " dpi, seed " << GetParam().seed << ", turned " << turn
            << " quarter turns clockwise";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, TrainedRotation,
                         ::testing::Values(RotationCase{300, 1}, RotationCase{200, 2}, RotationCase{150, 3}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) {
                             return std::to_string(info.param.dpi) + "dpi";
                         });

}  // namespace
