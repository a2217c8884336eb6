// Conversion of OpenCV's rotated-rectangle angles to the [-90, 0) convention the algorithms use,
// and the fold to the edge nearest to horizontal.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "internal/RectAngle.h"

namespace {

// Corners of a 1000 x 40 bar whose long edge points along tiltDegrees (image coordinates: x right,
// y down, so a positive tilt descends to the right).
std::vector<cv::Point2f> TiltedBar(double tiltDegrees) {
    const double r = tiltDegrees * CV_PI / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    std::vector<cv::Point2f> corners;
    for (const cv::Point2d& p :
         {cv::Point2d(0, 0), cv::Point2d(1000, 0), cv::Point2d(1000, 40), cv::Point2d(0, 40)}) {
        corners.emplace_back(static_cast<float>(600 + p.x * c - p.y * s),
                             static_cast<float>(600 + p.x * s + p.y * c));
    }
    return corners;
}

struct RectAngleCase {
    const char* name;
    double tilt;   // direction of the bar's long edge, degrees
    float legacy;  // expected angle in [-90, 0)
    float folded;  // expected folded angle in [-45, 45)
    float tolerance;
};

class DeskewRectAngle : public ::testing::TestWithParam<RectAngleCase> {};

TEST_P(DeskewRectAngle, MinAreaRectAngleConvertsToLegacyRangeAndFolds) {
    const RectAngleCase& c = GetParam();
    const cv::RotatedRect rect = cv::minAreaRect(TiltedBar(c.tilt));

    const float legacy = algorithm::LegacyRectAngle(rect);
    EXPECT_GE(legacy, -90.0f);
    EXPECT_LT(legacy, 0.0f);
    EXPECT_NEAR(legacy, c.legacy, c.tolerance);

    EXPECT_NEAR(algorithm::FoldRectAngle(legacy), c.folded, c.tolerance);
    EXPECT_NEAR(algorithm::FoldedRectAngle(rect), c.folded, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(DeskewMinAreaRects, DeskewRectAngle,
                         ::testing::Values(RectAngleCase{"Horizontal", 0.0, -90.0f, 0.0f, 1e-4f},
                                           RectAngleCase{"DescendingRight", 1.2, -88.8f, 1.2f, 1e-3f},
                                           RectAngleCase{"AscendingRight", -1.2, -1.2f, -1.2f, 1e-3f},
                                           RectAngleCase{"Diagonal", 45.0, -45.0f, -45.0f, 1e-3f},
                                           RectAngleCase{"SteepDescending", 60.0, -30.0f, -30.0f, 1e-3f},
                                           RectAngleCase{"SteepAscending", -60.0, -60.0f, 30.0f, 1e-3f}),
                         [](const ::testing::TestParamInfo<RectAngleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DeskewRectAngleConversion, KeepsTheSameRectangle) {
    // The conversion changes only how the rectangle is described: the corners stay where they are.
    for (double tilt : {0.0, 1.2, -1.2, 30.0, 45.0, -70.0}) {
        const cv::RotatedRect rect = cv::minAreaRect(TiltedBar(tilt));
        const cv::RotatedRect legacy = algorithm::LegacyRotatedRect(rect);
        cv::Point2f before[4];
        cv::Point2f after[4];
        rect.points(before);
        legacy.points(after);
        for (const cv::Point2f& p : before) {
            float nearest = 1e9f;
            for (const cv::Point2f& q : after)
                nearest = std::min(nearest, static_cast<float>(cv::norm(p - q)));
            EXPECT_LT(nearest, 0.01f) << "tilt " << tilt;
        }
    }
}

TEST(DeskewRectAngleConversion, BringsAnyAngleIntoRangeBySteps) {
    const cv::RotatedRect rect(cv::Point2f(0, 0), cv::Size2f(100, 10), 0.0f);
    struct {
        float angle;
        float legacy;
        bool swapped;
    } cases[] = {{0.0f, -90.0f, true},    {90.0f, -90.0f, false},  {30.0f, -60.0f, true},
                 {-30.0f, -30.0f, false}, {-90.0f, -90.0f, false}, {-120.0f, -30.0f, true},
                 {180.0f, -90.0f, true},  {135.0f, -45.0f, false}};
    for (const auto& c : cases) {
        cv::RotatedRect r = rect;
        r.angle = c.angle;
        const cv::RotatedRect legacy = algorithm::LegacyRotatedRect(r);
        EXPECT_FLOAT_EQ(legacy.angle, c.legacy) << "angle " << c.angle;
        EXPECT_FLOAT_EQ(legacy.size.width, c.swapped ? 10.0f : 100.0f) << "angle " << c.angle;
    }
}

TEST(DeskewRectAngleConversion, FoldAddsQuarterTurnBelowMinus45Only) {
    EXPECT_FLOAT_EQ(algorithm::FoldRectAngle(-90.0f), 0.0f);
    EXPECT_FLOAT_EQ(algorithm::FoldRectAngle(-45.5f), 44.5f);
    EXPECT_FLOAT_EQ(algorithm::FoldRectAngle(-45.0f), -45.0f);
    EXPECT_FLOAT_EQ(algorithm::FoldRectAngle(-0.5f), -0.5f);
    // Computed in double and stored as float: -88.8f + 90 is the float nearest the exact sum.
    EXPECT_EQ(algorithm::FoldRectAngle(-88.8f), static_cast<float>(static_cast<double>(-88.8f) + 90.0));
}

// The whole-rectangle fold keeps the width on the edge nearest to horizontal: an upright sheet
// taller than wide gets its horizontal extent as width, whatever way OpenCV reports it.
TEST(RectangleFold, WidthIsTheExtentAlongTheNearHorizontalEdge) {
    struct Case {
        const char* name;
        std::vector<cv::Point2f> corners;
        float width, height, angle, tolerance;
    };
    const std::vector<Case> cases{
        {"upright portrait", {{100, 50}, {400, 50}, {400, 950}, {100, 950}}, 300.0f, 900.0f, 0.0f, 0.0f},
        {"upright landscape", {{50, 100}, {950, 100}, {950, 400}, {50, 400}}, 900.0f, 300.0f, 0.0f, 0.0f},
        {"bar turned by 10", TiltedBar(10.0), 1000.0f, 40.0f, 10.0f, 0.01f},
        {"bar turned by -30", TiltedBar(-30.0), 1000.0f, 40.0f, -30.0f, 0.01f},
        {"bar turned by 60", TiltedBar(60.0), 40.0f, 1000.0f, -30.0f, 0.01f},
    };
    for (const Case& c : cases) {
        const cv::RotatedRect folded = algorithm::FoldedRotatedRect(cv::minAreaRect(c.corners));
        EXPECT_NEAR(folded.size.width, c.width, 0.5) << c.name;
        EXPECT_NEAR(folded.size.height, c.height, 0.5) << c.name;
        EXPECT_NEAR(folded.angle, c.angle, c.tolerance) << c.name;
        EXPECT_FLOAT_EQ(folded.angle, algorithm::FoldedRectAngle(cv::minAreaRect(c.corners))) << c.name;
    }
}

}  // namespace
