// The shared page measures: long-side scale, scaled thresholds and the three ways a page that is
// not A4-shaped chooses between its side factors.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "internal/PageScale.h"

namespace {

using algorithm::SideFactorChoice;

TEST(ToolkitPageScale, LongSideScaleIsTheLongSideOverTheReference) {
    EXPECT_FLOAT_EQ(algorithm::LongSideScale(cv::Mat(3508, 2479, CV_8UC1)), 1.0f);
    EXPECT_FLOAT_EQ(algorithm::LongSideScale(cv::Mat(2479, 3508, CV_8UC3)), 1.0f);
    EXPECT_FLOAT_EQ(algorithm::LongSideScale(cv::Mat(1754, 1240, CV_8UC1)), 0.5f);
    // The shape does not matter: a square page of 1000 pixels.
    EXPECT_FLOAT_EQ(algorithm::LongSideScale(cv::Mat(1000, 1000, CV_8UC1)), 1000.0f / 3508.0f);
}

TEST(ToolkitPageScale, ScaledThresholdsRoundHalfAwayFromZero) {
    struct Case {
        int base;
        float scale;
        int expected;
    };
    const Case cases[] = {
        {24, 1.0f, 24},
        {24, 0.5f, 12},
        {5, 0.5f, 3},                 // 2.5 rounds up, not to even
        {7, 0.5f, 4},                 // 3.5
        {36, 1000.0f / 2479.0f, 15},  // 14.52
        {400, 0.0f, 0},
        {-5, 0.5f, -3},  // -2.5 rounds away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " x " + std::to_string(c.scale));
        EXPECT_EQ(algorithm::ScaleThreshold(c.base, c.scale), c.expected);
    }
}

struct ChoiceCase {
    std::string name;
    int sideA;
    int sideB;
    float larger;
    float nearerToOne;
    float graded;
};

// Long factor rL = long / 3508, short factor rS = short / 2479.
std::vector<ChoiceCase> ChoiceCases() {
    const float a4At150 = 1754.0f / 3508.0f;
    return {
        {"A4 at 150 dpi takes the long side's factor", 1240, 1754, a4At150, a4At150, a4At150},
        {"invalid side gives 1", 0, 3508, 1.0f, 1.0f, 1.0f},
        {"negative side gives 1", -2479, 3508, 1.0f, 1.0f, 1.0f},
        // rL 0.855, rS 0.807: closer than 0.2, graded takes the larger
        {"close factors", 3000, 2000, 3000.0f / 3508.0f, 3000.0f / 3508.0f, 3000.0f / 3508.0f},
        // rL 1.5, rS 1.05: 0.45 apart; rS lies in (0.9, 1.1) and is trusted alone
        {"short side near one", 5262, 2603, 1.5f, 2603.0f / 2479.0f, 2603.0f / 2479.0f},
        // rL 1.026, rS 0.403: rL lies in (0.9, 1.1)
        {"long side near one", 3600, 1000, 3600.0f / 3508.0f, 3600.0f / 3508.0f, 3600.0f / 3508.0f},
        // rL 1.425, rS 1.089: 0.336 apart, rS near one
        {"moderate, short near one", 5000, 2700, 5000.0f / 3508.0f, 2700.0f / 2479.0f, 2700.0f / 2479.0f},
        // rL 1.710, rS 1.412: 0.298 apart, neither near one: the larger
        {"moderate factors", 6000, 3500, 6000.0f / 3508.0f, 3500.0f / 2479.0f, 6000.0f / 3508.0f},
        // rL 0.855, rS 0.403: 0.452 apart, neither near one: the mean
        {"far apart factors", 3000, 1000, 3000.0f / 3508.0f, 3000.0f / 3508.0f,
         (3000.0f / 3508.0f + 1000.0f / 2479.0f) / 2.0f},
    };
}

TEST(ToolkitPageScale, SideFactorChoices) {
    for (const ChoiceCase& c : ChoiceCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(algorithm::PageScaleFromSides(c.sideA, c.sideB, SideFactorChoice::Larger), c.larger);
        EXPECT_FLOAT_EQ(algorithm::PageScaleFromSides(c.sideA, c.sideB, SideFactorChoice::NearerToOne),
                        c.nearerToOne);
        EXPECT_FLOAT_EQ(algorithm::PageScaleFromSides(c.sideB, c.sideA, SideFactorChoice::Graded), c.graded);
    }
}

TEST(ToolkitPageScale, NearerToOneTakesTheShortSideOnEqualDistance) {
    algorithm::PageSideFactors factors;
    factors.valid = true;
    factors.longFactor = 1.25f;
    factors.shortFactor = 0.75f;
    EXPECT_EQ(algorithm::ChooseSideFactor(factors, SideFactorChoice::NearerToOne), 0.75f);
}

}  // namespace
