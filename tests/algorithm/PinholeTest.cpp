// Punch-hole search: holes on generated pages with known centres and radii, the size limits at
// scale 1 and around scale 0.5, the darkness test, holes at the page edge, the radius variance,
// and the two-level contour order against OpenCV's own.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"
#include "TestPages.h"
#include "removal/detail/TwoLevelContours.h"

namespace {

using Circle = cv::Point3_<float>;

struct PinholeSteps : CImageAlgorithmRemovePinhole {
    using CImageAlgorithmRemovePinhole::ComputeVariance;
    using CImageAlgorithmRemovePinhole::FindCircles;
    using CImageAlgorithmRemovePinhole::pinholes;
    using CImageAlgorithmRemovePinhole::scale;
};

cv::Mat BlankPage(int rows = testpages::kA4Rows, int cols = testpages::kA4Cols, int type = CV_8UC1) {
    return cv::Mat(rows, cols, type, cv::Scalar::all(255));
}

std::vector<Circle> Holes(cv::Mat page) {
    CImageAlgorithmRemovePinhole pinhole;
    EXPECT_TRUE(pinhole.Excute(page));
    return pinhole.GetPinholeRegions();
}

// Each drawn disc is found once, centre within centreTolerance and radius within radiusTolerance.
void ExpectHolesFound(const std::vector<Circle>& found, const std::vector<testpages::Disc>& drawn,
                      float centreTolerance, float radiusTolerance) {
    ASSERT_EQ(found.size(), drawn.size());
    for (const testpages::Disc& disc : drawn) {
        const auto match = std::find_if(found.begin(), found.end(), [&](const Circle& c) {
            return std::hypot(c.x - static_cast<float>(disc.centre.x),
                              c.y - static_cast<float>(disc.centre.y)) <= centreTolerance;
        });
        ASSERT_NE(match, found.end()) << "no hole near " << disc.centre;
        EXPECT_NEAR(match->z, static_cast<float>(disc.radius), radiusTolerance) << disc.centre;
    }
}

TEST(Pinhole, BlankPageHasNoHolesAndReplacesTheList) {
    PinholeSteps pinhole;
    pinhole.pinholes = {Circle(1, 2, 3)};
    cv::Mat page = BlankPage();
    EXPECT_TRUE(pinhole.Excute(page));
    EXPECT_TRUE(pinhole.GetPinholeRegions().empty());
    EXPECT_EQ(pinhole.scale, 1.0f);
}

TEST(Pinhole, ThreePunchHolesInTheMarginOfATextPage) {
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        testpages::TextPageOptions options;
        options.channels = channels;
        cv::Mat page = testpages::DrawTextPage(options);
        EXPECT_TRUE(Holes(page).empty()) << "a clean text page has no holes";
        std::vector<testpages::Disc> drawn;
        for (int y : {700, 1754, 2808}) drawn.push_back(testpages::AddDisc(page, cv::Point(120, y), 38));
        const cv::Mat before = page.clone();
        ExpectHolesFound(Holes(page), drawn, 3.0f, 4.0f);
        EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0) << "the input must not change";
    }
}

// A4 at 300 dpi: enclosing radii from 30 to 80 pixels (and 80 to 240 contour points).
TEST(Pinhole, HoleSizeLimitsAtScaleOne) {
    struct Case {
        int radius;
        bool found;
    };
    for (const Case& c : {Case{25, false}, Case{30, true}, Case{50, true}, Case{90, false}}) {
        SCOPED_TRACE(c.radius);
        cv::Mat page = BlankPage();
        const testpages::Disc disc = testpages::AddDisc(page, cv::Point(300, 900), c.radius);
        if (c.found) {
            ExpectHolesFound(Holes(page), {disc}, 1.0f, 2.0f);
        } else {
            EXPECT_TRUE(Holes(page).empty());
        }
    }
}

// 1239 x 1754 is exactly half of A4 (1754 / 3508 = 0.5 beats 1239 / 2479): radii 15 to 40, no
// darkness test, so a thin ring counts (its outer and its inner boundary). At 1240 x 1754 the
// scale is 1240 / 2479, just above 0.5, and the disc must be 60% dark.
TEST(Pinhole, LimitsAroundHalfScale) {
    struct Case {
        int cols;
        float scale;
        size_t ringCircles;
    };
    for (const Case& c : {Case{1239, 0.5f, 2}, Case{1240, 1240.0f / 2479.0f, 0}}) {
        SCOPED_TRACE(c.cols);
        cv::Mat page = BlankPage(1754, c.cols);
        const testpages::Disc disc = testpages::AddDisc(page, cv::Point(100, 300), 20);
        cv::Mat tooLarge = BlankPage(1754, c.cols);
        testpages::AddDisc(tooLarge, cv::Point(100, 300), 42);
        cv::Mat ring = BlankPage(1754, c.cols);
        cv::circle(ring, cv::Point(100, 900), 30, cv::Scalar(0), 3, cv::LINE_8);

        PinholeSteps pinhole;
        ASSERT_TRUE(pinhole.Excute(page));
        EXPECT_EQ(pinhole.scale, c.scale);
        ExpectHolesFound(pinhole.GetPinholeRegions(), {disc}, 1.0f, 2.0f);
        EXPECT_TRUE(Holes(tooLarge).empty());
        const std::vector<Circle> ringHoles = Holes(ring);
        EXPECT_EQ(ringHoles.size(), c.ringCircles);
        for (const Circle& found : ringHoles) EXPECT_NEAR(found.x, 100.0f, 1.0f);
    }
}

// An outlined circle, white inside, is round and of hole size but far from dark: the darkness
// test alone rejects it (without it, at a scale from 0.3 to 0.5, it is found).
TEST(Pinhole, RingIsRejectedByTheDarknessTest) {
    cv::Mat page = BlankPage();
    cv::circle(page, cv::Point(400, 1200), 50, cv::Scalar(0), 3, cv::LINE_8);
    EXPECT_TRUE(Holes(page).empty());

    cv::Mat binary = page.clone();
    PinholeSteps pinhole;
    pinhole.scale = 1.0f;
    EXPECT_TRUE(pinhole.FindCircles(binary, 80, 240, 3, 30, 80).empty());
    pinhole.scale = 0.4f;
    EXPECT_FALSE(pinhole.FindCircles(binary, 80, 240, 3, 30, 80).empty());
}

// A hole ending one pixel before the right (or bottom) edge is still a hole of the paper; its
// window is cut one pixel short of the edge. A hole reaching the edge joins the page's outside.
TEST(Pinhole, HolesAtThePageEdge) {
    const int radius = 38;
    struct Case {
        std::string name;
        cv::Point centre;
        bool found;
    };
    const int cols = testpages::kA4Cols;
    const int rows = testpages::kA4Rows;
    const std::vector<Case> cases = {
        {"one pixel from the right edge", cv::Point(cols - 2 - radius, 1500), true},
        {"one pixel from the bottom edge", cv::Point(1200, rows - 2 - radius), true},
        {"touching the right edge", cv::Point(cols - 1 - radius, 1500), false},
        {"cut by the left edge", cv::Point(radius - 10, 1500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = BlankPage();
        cv::circle(page, c.centre, radius, cv::Scalar(0), cv::FILLED, cv::LINE_8);
        const std::vector<Circle> found = Holes(page);
        if (c.found) {
            ExpectHolesFound(found, {testpages::Disc{c.centre, radius}}, 1.0f, 2.0f);
        } else {
            EXPECT_TRUE(found.empty());
        }
    }
}

TEST(Pinhole, RefusesOtherDepthsAndChannelCountsWithoutChange) {
    for (int type : {CV_8UC2, CV_8UC4, CV_16UC1, CV_32FC3}) {
        SCOPED_TRACE(type);
        PinholeSteps pinhole;
        pinhole.pinholes = {Circle(1, 2, 3)};
        pinhole.scale = 0.25f;
        cv::Mat page(500, 400, type, cv::Scalar::all(0));
        EXPECT_FALSE(pinhole.Excute(page));
        EXPECT_EQ(pinhole.GetPinholeRegions(), std::vector<Circle>{Circle(1, 2, 3)});
        EXPECT_EQ(pinhole.scale, 0.25f);
    }
}

TEST(Pinhole, RadiusVarianceIsTheSampleVariance) {
    const cv::Point2f centre(0.0f, 0.0f);
    // Distances 1 and 3: mean 2, squared deviations 1 + 1, divided by n - 1 = 1.
    EXPECT_FLOAT_EQ(PinholeSteps::ComputeVariance({cv::Point(1, 0), cv::Point(0, 3)}, centre), 2.0f);
    EXPECT_FLOAT_EQ(
        PinholeSteps::ComputeVariance({cv::Point(3, 4), cv::Point(-5, 0), cv::Point(0, 5)}, centre), 0.0f);
    // One point has no spread to measure: not a number, so "variance < limit" fails.
    EXPECT_TRUE(std::isnan(PinholeSteps::ComputeVariance({cv::Point(1, 1)}, centre)));
    EXPECT_TRUE(std::isnan(PinholeSteps::ComputeVariance({}, centre)));
}

// ---------------------------------------------------------------------------------------------
// Two-level contour order.

std::vector<std::vector<cv::Point>> OpenCvTwoLevel(const cv::Mat& binary, int minPoints, int maxPoints) {
    std::vector<std::vector<cv::Point>> all;
    cv::findContours(binary, all, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<std::vector<cv::Point>> kept;
    for (const auto& contour : all) {
        const int n = static_cast<int>(contour.size());
        if (n >= minPoints && n <= maxPoints) kept.push_back(contour);
    }
    return kept;
}

// Random binary images of several densities with filled and outlined discs of both colours:
// nested regions, holes in holes, noise that percolates and noise that does not.
cv::Mat RandomBinary(std::mt19937& rng, int sample) {
    const int rows = 20 + static_cast<int>(rng() % 180);
    const int cols = 20 + static_cast<int>(rng() % 180);
    const double whiteShare = std::vector<double>{0.5, 0.3, 0.7, 0.95}[static_cast<size_t>(sample % 4)];
    std::bernoulli_distribution white(whiteShare);
    cv::Mat binary(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) binary.at<uchar>(y, x) = white(rng) ? 255 : 0;
    }
    for (int k = 0; k < 6; ++k) {
        const cv::Point centre(static_cast<int>(rng() % cols), static_cast<int>(rng() % rows));
        const int radius = 3 + static_cast<int>(rng() % 30);
        const int thickness = k % 3 == 0 ? cv::FILLED : 2 + static_cast<int>(rng() % 4);
        cv::circle(binary, centre, radius, cv::Scalar((k % 2) * 255), thickness);
    }
    return binary;
}

TEST(PinholeTwoLevelContours, SameListAsOpenCvOnRandomImages) {
    std::mt19937 rng(11);
    for (int sample = 0; sample < 200; ++sample) {
        SCOPED_TRACE(sample);
        const cv::Mat binary = RandomBinary(rng, sample);
        const cv::Mat before = binary.clone();
        const algorithm::TwoLevelContours contours(binary, 1, 1 << 20);
        ASSERT_EQ(contours.InTwoLevelOrder(), OpenCvTwoLevel(binary, 1, 1 << 20));
        ASSERT_EQ(contours.InTwoLevelOrder(), OpenCvTwoLevel(binary, 1, 1 << 20));
        ASSERT_EQ(cv::norm(binary, before, cv::NORM_INF), 0.0);
        const algorithm::TwoLevelContours ranged(binary, 4, 12);
        ASSERT_EQ(ranged.InTwoLevelOrder(), OpenCvTwoLevel(binary, 4, 12));
    }
}

// A caller sorts only the contours it chose: they come in OpenCV's order of those contours.
TEST(PinholeTwoLevelContours, ChosenContoursKeepOpenCvOrder) {
    std::mt19937 rng(12);
    for (int sample = 0; sample < 60; ++sample) {
        SCOPED_TRACE(sample);
        const cv::Mat binary = RandomBinary(rng, sample);
        const algorithm::TwoLevelContours contours(binary, 1, 1 << 20);
        std::vector<size_t> chosen;
        for (size_t i = 0; i < contours.Contours().size(); ++i) {
            if (rng() % 3 == 0) chosen.push_back(i);
        }
        std::vector<std::vector<cv::Point>> expected;
        for (const auto& contour : OpenCvTwoLevel(binary, 1, 1 << 20)) {
            for (size_t index : chosen) {
                if (contours.Contours()[index] == contour) expected.push_back(contour);
            }
        }
        std::vector<std::vector<cv::Point>> actual;
        for (size_t index : contours.TwoLevelOrder(chosen)) actual.push_back(contours.Contours()[index]);
        ASSERT_EQ(actual, expected);
    }
}

TEST(PinholeTwoLevelContours, SameListAsOpenCvOnAPageWithHoles) {
    cv::Mat page = testpages::DrawTextPage();
    for (int y : {700, 1754, 2808}) testpages::AddDisc(page, cv::Point(120, y), 38);
    cv::Mat binary;
    cv::threshold(page, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const algorithm::TwoLevelContours contours(binary, 1, 1 << 20);
    EXPECT_EQ(contours.InTwoLevelOrder(), OpenCvTwoLevel(binary, 1, 1 << 20));
}

// Scanner noise on a blank page: Otsu splits the noise about half and half into hundreds of
// thousands of tiny contours (OpenCV's two-level retrieval used to take minutes here). Nothing
// is a hole.
TEST(Pinhole, NoisyBlankPageHasNoHoles) {
    cv::Mat page(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1);
    cv::RNG rng(3);
    rng.fill(page, cv::RNG::NORMAL, 235.0, 6.0);
    EXPECT_TRUE(Holes(page).empty());
}

}  // namespace
