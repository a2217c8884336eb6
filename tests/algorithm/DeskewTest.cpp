// Skew measurement on generated A4 pages at 300 dpi with known skew.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

// Every angle check in this file uses this one bound, in degrees, both for a first measurement and
// for the re-measurement of a page that has been straightened.
constexpr float kToleranceDegrees = 0.2f;

// One text page shared by the tests of this file (drawing it takes a moment).
const cv::Mat& ReferencePage() {
    // A function-local static, so the page is drawn on the first call only and every later call
    // returns the same Mat; tests skew it into new pages and never draw on it.
    static const cv::Mat page = testpages::DrawTextPage();
    return page;
}

class DeskewAccuracy : public ::testing::TestWithParam<double> {};

TEST_P(DeskewAccuracy, MeasuresTrueSkewOfGreyTextPage) {
    // The parameter is the true skew in degrees, passed to SkewPage and expected back from
    // GetSkewAngle.
    const double trueSkew = GetParam();
    cv::Mat page = testpages::SkewPage(ReferencePage(), trueSkew);

    CImageAlgorithmDeskew deskew;
    // ASSERT rather than EXPECT, so the angle is not compared after a run that failed.
    ASSERT_TRUE(deskew.Excute(page));
    EXPECT_NEAR(deskew.GetSkewAngle(), trueSkew, kToleranceDegrees);
}

INSTANTIATE_TEST_SUITE_P(DeskewTrueSkews, DeskewAccuracy,
                         ::testing::Values(-5.0, -3.3, -1.2, -0.6, 0.3, 0.7, 1.2, 2.5, 4.1, 5.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // value is written in tenths with the sign spelled out: -3.3 gives
                             // lround(-33) = -33, then "minus33", then "tenths_minus33"; 0.3 gives
                             // "tenths_3". The listed values differ at the tenths, so every name
                             // is unique.
                             std::string name =
                                 std::to_string(static_cast<int>(std::lround(info.param * 10)));
                             if (name[0] == '-') name = "minus" + name.substr(1);
                             return "tenths_" + name;
                         });

TEST(DeskewPage, RotatingByMeasuredAngleStraightensPage) {
    // The sign conventions of the measurement and of RotateImage fit: a positive angle turns the
    // content counter-clockwise and so undoes a positive skew.
    for (double trueSkew : {2.5, -3.3}) {
        cv::Mat skewed = testpages::SkewPage(ReferencePage(), trueSkew);
        CImageAlgorithmDeskew measure;
        ASSERT_TRUE(measure.Excute(skewed));

        cv::Mat straight = CImageAlgorithmCommon::RotateImage(skewed, measure.GetSkewAngle(), false);
        // The size check comes first, so that a re-measured page has the same dimensions as the
        // page that was measured.
        ASSERT_EQ(straight.size(), skewed.size());
        CImageAlgorithmDeskew remeasure;
        ASSERT_TRUE(remeasure.Excute(straight));
        EXPECT_NEAR(remeasure.GetSkewAngle(), 0.0f, kToleranceDegrees) << "true skew " << trueSkew;
    }
}

TEST(DeskewPage, MeasuresColourAndAlphaPages) {
    testpages::TextPageOptions options;
    options.channels = 3;
    options.seed = 5;
    cv::Mat colour = testpages::SkewPage(testpages::DrawTextPage(options), -2.2);
    cv::Mat withAlpha;
    // The same skewed colour page with a fourth channel added; both versions must give the true
    // skew of -2.2.
    cv::cvtColor(colour, withAlpha, cv::COLOR_BGR2BGRA);

    CImageAlgorithmDeskew fromColour;
    ASSERT_TRUE(fromColour.Excute(colour));
    EXPECT_NEAR(fromColour.GetSkewAngle(), -2.2f, kToleranceDegrees);

    CImageAlgorithmDeskew fromAlpha;
    ASSERT_TRUE(fromAlpha.Excute(withAlpha));
    EXPECT_NEAR(fromAlpha.GetSkewAngle(), -2.2f, kToleranceDegrees);
}

TEST(DeskewPage, MeasuresHalfResolutionPage) {
    // A4 at 150 dpi: the smearing kernel and the area limit shrink with the page.
    testpages::TextPageOptions options;
    // Every dimension is halved, so the page keeps the layout of the 300 dpi reference.
    options.rows = testpages::kA4Rows / 2;
    options.cols = testpages::kA4Cols / 2;
    options.marginLeft = options.marginRight = 125;
    options.marginTop = options.marginBottom = 150;
    options.lineSpacing = 35;
    options.fontScale = 0.8;
    options.thickness = 2;
    cv::Mat page = testpages::SkewPage(testpages::DrawTextPage(options), 1.7);

    CImageAlgorithmDeskew deskew;
    ASSERT_TRUE(deskew.Excute(page));
    EXPECT_NEAR(deskew.GetSkewAngle(), 1.7f, kToleranceDegrees);
}

TEST(DeskewPage, BlankPageGivesFalseAndZero) {
    cv::Mat blank(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255));
    CImageAlgorithmDeskew deskew;
    EXPECT_FALSE(deskew.Excute(blank));
    // A fresh object keeps its initial angle of 0 when a run finds no evidence.
    EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);
}

TEST(DeskewPage, ExactlyHorizontalLinesGiveTrueAndZero) {
    cv::Mat page = testpages::DrawHorizontalRulesPage();
    CImageAlgorithmDeskew deskew;
    EXPECT_TRUE(deskew.Excute(page));
    EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);
}

TEST(DeskewPage, EmptyImageGivesFalseAndKeepsState) {
    CImageAlgorithmDeskew deskew;
    cv::Mat empty;
    EXPECT_FALSE(deskew.Excute(empty));
    EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);

    // A Mat with zero rows is empty even though its column count is not zero, so the run fails in
    // the same way.
    cv::Mat noRows(0, 100, CV_8UC1);
    EXPECT_FALSE(deskew.Excute(noRows));

    cv::Mat page = testpages::SkewPage(ReferencePage(), 1.2);
    ASSERT_TRUE(deskew.Excute(page));
    const float measured = deskew.GetSkewAngle();
    // A failed run after a successful one must not reset the angle the object holds.
    EXPECT_FALSE(deskew.Excute(empty));
    EXPECT_EQ(deskew.GetSkewAngle(), measured);
}

TEST(DeskewPage, RunsWithoutEvidenceKeepPreviousAngle) {
    CImageAlgorithmDeskew deskew;
    cv::Mat skewed = testpages::SkewPage(ReferencePage(), 1.2);
    ASSERT_TRUE(deskew.Excute(skewed));
    const float measured = deskew.GetSkewAngle();
    EXPECT_NEAR(measured, 1.2f, kToleranceDegrees);

    // No bar at all: false, angle kept.
    cv::Mat blank(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255));
    EXPECT_FALSE(deskew.Excute(blank));
    EXPECT_EQ(deskew.GetSkewAngle(), measured);

    // Winning bin holds only zero angles: true, angle still kept.
    cv::Mat rules = testpages::DrawHorizontalRulesPage();
    EXPECT_TRUE(deskew.Excute(rules));
    EXPECT_EQ(deskew.GetSkewAngle(), measured);
}

TEST(DeskewPage, LeavesInputUntouched) {
    for (int channels : {1, 3}) {
        testpages::TextPageOptions options;
        options.channels = channels;
        cv::Mat page = testpages::SkewPage(testpages::DrawTextPage(options), 0.8);
        const cv::Mat before = page.clone();
        CImageAlgorithmDeskew deskew;
        ASSERT_TRUE(deskew.Excute(page));
        // The NORM_INF of the difference is 0 only if no sample in any channel changed.
        EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0) << channels << " channels";
    }
}

TEST(DeskewPage, UnsupportedChannelCountFailsPreprocessing) {
    // Two channels have no grey weighting: the run fails instead of guessing.
    cv::Mat twoChannels(400, 400, CV_8UC2, cv::Scalar(255, 255));
    CImageAlgorithmDeskew deskew;
    // The run fails on a page with two channels, and the angle stays at its initial 0.
    EXPECT_FALSE(deskew.Excute(twoChannels));
    EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);
}

}  // namespace
