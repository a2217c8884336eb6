// The vote of the skew measurement: which contours vote, which bin a bar falls into, and which
// bin wins.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

// Opens the protected steps for the tests.
class DeskewProbe : public CImageAlgorithmDeskew {
public:
    using CImageAlgorithmDeskew::AngleLevels;

    float Scale() const { return scale; }
    void SetScale(float value) { scale = value; }
    void SetSkew(float value) { skewAngle = value; }

    void Decide(AngleLevels& levels, float& angle) { ComputeSkewByAngleLevel(levels, angle); }
    AngleLevels Vote(cv::Mat& smeared) {
        AngleLevels levels;
        EXPECT_TRUE(GetAngleLevelFromBlock(smeared, levels));
        return levels;
    }
    bool Prepare(cv::Mat& image, cv::Mat& grey, cv::Mat& binary, cv::Mat& smeared) {
        return Preprocess(image, grey, binary, smeared);
    }
};

DeskewProbe::AngleLevels Bins(std::initializer_list<std::pair<int, std::vector<float>>> bins) {
    DeskewProbe::AngleLevels levels;
    for (const auto& bin : bins) levels[bin.first] = bin.second;
    return levels;
}

// ---- decision ----

TEST(DeskewDecision, EqualCountsAndEqualMagnitudePreferLowerKey) {
    DeskewProbe probe;
    auto levels = Bins({{50, std::vector<float>(10, 0.7f)}, {-50, std::vector<float>(10, -0.7f)}});
    float angle = 0.0f;
    probe.Decide(levels, angle);
    EXPECT_FLOAT_EQ(angle, -0.7f);
}

TEST(DeskewDecision, BinZeroBeatsSmallNegativeBinWhichBeatsHalfDegreeBins) {
    DeskewProbe probe;
    {
        auto levels = Bins({{-1, std::vector<float>(5, -0.2f)}, {0, std::vector<float>(5, 0.3f)}});
        float angle = 9.0f;
        probe.Decide(levels, angle);
        EXPECT_FLOAT_EQ(angle, 0.3f);
    }
    {
        auto levels = Bins({{-50, std::vector<float>(5, -0.6f)},
                            {-1, std::vector<float>(5, -0.2f)},
                            {50, std::vector<float>(5, 0.6f)}});
        float angle = 9.0f;
        probe.Decide(levels, angle);
        EXPECT_FLOAT_EQ(angle, -0.2f);
    }
}

TEST(DeskewDecision, LargestCountWinsOverNearerKey) {
    DeskewProbe probe;
    auto levels = Bins({{0, {0.1f, 0.2f}}, {100, {1.1f, 1.2f, 1.3f}}});
    float angle = 0.0f;
    probe.Decide(levels, angle);
    EXPECT_FLOAT_EQ(angle, 1.2f);
}

TEST(DeskewDecision, AverageLeavesOutNearZeroAngles) {
    DeskewProbe probe;
    auto levels = Bins({{0, {0.0f, 0.01f, 0.2f, 0.4f, 0.0f}}});
    float angle = 0.0f;
    probe.Decide(levels, angle);
    EXPECT_FLOAT_EQ(angle, 0.3f);
}

TEST(DeskewDecision, NearZeroOnlyOrEmptyBinsLeaveAngleUnchanged) {
    DeskewProbe probe;
    auto nearZero = Bins({{0, {0.0f, 0.005f, 0.01f}}, {-1, {-0.01f}}, {100, {1.1f}}});
    float angle = 2.5f;
    probe.Decide(nearZero, angle);
    EXPECT_EQ(angle, 2.5f);

    DeskewProbe::AngleLevels empty;
    probe.Decide(empty, angle);
    EXPECT_EQ(angle, 2.5f);
}

// ---- vote ----

// A smeared image holding one filled bar, tilted by tiltDegrees (positive: descends to the right).
cv::Mat SmearedBar(double tiltDegrees, cv::Size size = cv::Size(3000, 800)) {
    cv::Mat smeared = cv::Mat::zeros(size, CV_8UC1);
    const cv::RotatedRect bar(cv::Point2f(size.width / 2.0f, size.height / 2.0f), cv::Size2f(1600, 60),
                              static_cast<float>(tiltDegrees));
    cv::Point2f corners[4];
    bar.points(corners);
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& p : corners) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(smeared, polygon, cv::Scalar(255));
    return smeared;
}

struct BinCase {
    const char* name;
    double tilt;
    int key;
};

class DeskewBinKey : public ::testing::TestWithParam<BinCase> {};

TEST_P(DeskewBinKey, BarVotesItsFoldedAngleIntoHalfDegreeBin) {
    const BinCase& c = GetParam();
    DeskewProbe probe;
    cv::Mat smeared = SmearedBar(c.tilt);
    const auto levels = probe.Vote(smeared);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels.begin()->first, c.key);
    ASSERT_EQ(levels.begin()->second.size(), 1u);
    EXPECT_NEAR(levels.begin()->second.front(), c.tilt, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    DeskewBarTilts, DeskewBinKey,
    ::testing::Values(BinCase{"SmallPositive", 0.3, 0}, BinCase{"SmallNegative", -0.3, -1},
                      BinCase{"HalfDegreeUp", 0.7, 50}, BinCase{"HalfDegreeDown", -0.7, -50},
                      BinCase{"OneDegree", 1.2, 100}, BinCase{"MinusOneDegree", -1.2, -100},
                      BinCase{"ThreeDegrees", 3.2, 300}),
    [](const ::testing::TestParamInfo<BinCase>& info) { return std::string(info.param.name); });

// Skip rule: a contour is skipped only when its area is below 15000 x scale AND its open arc
// length is below cols / 3. The fixture draws one axis-aligned bar and checks the measured area
// and arc length so that the boundary is hit exactly.
class DeskewSkipRule : public ::testing::Test {
protected:
    static constexpr int kCols = 3000;  // cols / 3 = 1000

    // Filled bar of (interiorWidth + 1) x (interiorHeight + 1) pixels: its corner contour encloses
    // interiorWidth x interiorHeight.
    static cv::Mat Bar(int interiorWidth, int interiorHeight) {
        cv::Mat smeared = cv::Mat::zeros(400, kCols, CV_8UC1);
        smeared(cv::Rect(100, 100, interiorWidth + 1, interiorHeight + 1)).setTo(255);
        return smeared;
    }

    static void Measure(const cv::Mat& smeared, double& area, double& openLength) {
        cv::Mat copy = smeared.clone();
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(copy, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        ASSERT_EQ(contours.size(), 1u);
        area = cv::contourArea(contours[0]);
        openLength = cv::arcLength(contours[0], false);
    }

    // Bar whose open arc length is exactly `length` (two short sides and one long, or the other
    // way round, depending on where the contour starts), about 20 pixels high inside.
    static cv::Mat BarWithOpenLength(int length, double& area, double& openLength) {
        // Try both traversal shapes and keep the one that gives the wanted length.
        for (bool longSidesTwice : {false, true}) {
            // The single side takes up the parity of the length.
            const int height = longSidesTwice ? 20 + (length % 2) : 20;
            const int width = longSidesTwice ? (length - height) / 2 : length - 2 * height;
            cv::Mat bar = Bar(width, height);
            Measure(bar, area, openLength);
            if (openLength == length) return bar;
        }
        ADD_FAILURE() << "could not build a bar with open arc length " << length;
        return cv::Mat();
    }
};

TEST_F(DeskewSkipRule, SmallAreaWithLengthExactlyThirdOfWidthIsKept) {
    double area = 0.0;
    double length = 0.0;
    cv::Mat bar = BarWithOpenLength(kCols / 3, area, length);
    ASSERT_FALSE(bar.empty());
    ASSERT_EQ(length, kCols / 3);

    // Choose scale so that the bar's area is 14999 x scale, just below the limit 15000 x scale.
    DeskewProbe probe;
    probe.SetScale(static_cast<float>(area / 14999.0));
    ASSERT_LT(area, 15000.0f * probe.Scale());
    EXPECT_EQ(probe.Vote(bar).size(), 1u);
}

TEST_F(DeskewSkipRule, SmallAreaWithShortLengthIsSkipped) {
    double area = 0.0;
    double length = 0.0;
    cv::Mat bar = BarWithOpenLength(kCols / 3 - 1, area, length);
    ASSERT_FALSE(bar.empty());

    DeskewProbe probe;
    probe.SetScale(static_cast<float>(area / 14999.0));
    EXPECT_TRUE(probe.Vote(bar).empty());
}

TEST_F(DeskewSkipRule, LargeAreaWithShortLengthIsKept) {
    cv::Mat block = Bar(200, 100);  // area 20000, open length at most 500
    double area = 0.0;
    double length = 0.0;
    Measure(block, area, length);
    ASSERT_LT(length, kCols / 3);

    DeskewProbe probe;
    probe.SetScale(1.0f);
    EXPECT_EQ(probe.Vote(block).size(), 1u);
    probe.SetScale(static_cast<float>(area / 15000.0) * 1.01f);  // now below the limit
    EXPECT_TRUE(probe.Vote(block).empty());
}

TEST(DeskewVote, EmptySmearedImageGivesNoBins) {
    DeskewProbe probe;
    cv::Mat empty;
    EXPECT_TRUE(probe.Vote(empty).empty());
    cv::Mat black = cv::Mat::zeros(100, 100, CV_8UC1);
    EXPECT_TRUE(probe.Vote(black).empty());
}

// ---- preprocessing ----

TEST(DeskewPreprocess, ScaleAndSmearFollowPageSize) {
    struct {
        int rows;
        int cols;
        float scale;
        int kernelWidth;  // 2 x round(scale x 24) + 1
    } cases[] = {
        {3508, 2479, 1.0f, 49}, {1754, 1240, 0.5f, 25}, {2479, 3508, 1.0f, 49}, {7016, 4958, 2.0f, 97}};
    for (const auto& c : cases) {
        // One ink pixel in the middle: the smear turns it into a run exactly the kernel wide.
        cv::Mat page(c.rows, c.cols, CV_8UC1, cv::Scalar(255));
        page.at<uchar>(c.rows / 2, c.cols / 2) = 0;
        DeskewProbe probe;
        cv::Mat grey;
        cv::Mat binary;
        cv::Mat smeared;
        ASSERT_TRUE(probe.Prepare(page, grey, binary, smeared));
        EXPECT_FLOAT_EQ(probe.Scale(), c.scale);
        EXPECT_EQ(grey.data, page.data) << "a one-channel page is used as it is";
        EXPECT_EQ(cv::countNonZero(binary), 1) << "ink is 255 after the inversion";
        EXPECT_EQ(cv::countNonZero(smeared), c.kernelWidth);
        EXPECT_EQ(cv::countNonZero(smeared.row(c.rows / 2)), c.kernelWidth);
    }
}

TEST(DeskewPreprocess, RunsThatCannotStartLeaveScaleAlone) {
    // An empty image stops the run before anything is set, and so does a channel count without
    // a grey weighting: scale keeps the value of the last page (here the constructor's 1.0 and
    // then a half-size page's 0.5).
    DeskewProbe probe;
    cv::Mat empty;
    cv::Mat twoChannels(400, 400, CV_8UC2, cv::Scalar(255, 255));
    EXPECT_FALSE(probe.Excute(empty));
    EXPECT_FALSE(probe.Excute(twoChannels));
    EXPECT_EQ(probe.Scale(), 1.0f);

    cv::Mat halfPage(1754, 1240, CV_8UC1, cv::Scalar(255));
    probe.Excute(halfPage);
    ASSERT_EQ(probe.Scale(), 0.5f);
    EXPECT_FALSE(probe.Excute(empty));
    EXPECT_FALSE(probe.Excute(twoChannels));
    EXPECT_EQ(probe.Scale(), 0.5f);
}

TEST(DeskewPreprocess, ColourUsesBlueFirstWeighting) {
    // Pure blue (B = 255) weighs 0.114 x 255 = 29 with the blue-first weighting, but 76 with the
    // red-first one; pure red the other way round.
    cv::Mat page(200, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    page(cv::Rect(0, 0, 100, 200)).setTo(cv::Scalar(255, 0, 0));
    DeskewProbe probe;
    cv::Mat grey;
    cv::Mat binary;
    cv::Mat smeared;
    ASSERT_TRUE(probe.Prepare(page, grey, binary, smeared));
    EXPECT_EQ(grey.at<uchar>(10, 10), 29);
    EXPECT_EQ(grey.at<uchar>(10, 150), 255);

    cv::Mat withAlpha;
    cv::cvtColor(page, withAlpha, cv::COLOR_BGR2BGRA);
    withAlpha.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 0; });  // alpha is ignored
    ASSERT_TRUE(probe.Prepare(withAlpha, grey, binary, smeared));
    EXPECT_EQ(grey.at<uchar>(10, 10), 29);
}

}  // namespace
