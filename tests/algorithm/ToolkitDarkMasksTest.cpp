// The masks of the margin searches: the near-dark mask is built by dilation and must be the
// mask the city-block distance transform gives; the fill ratios count lines with two pixels.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "TestPages.h"
#include "removal/detail/DarkMasks.h"
#include "removal/detail/MarginBand.h"
#include "removal/detail/RowColumnFill.h"

namespace {

// The plain route: distance transform of the light mask, compared with the limit.
cv::Mat NearDarkByDistance(const cv::Mat& grey, int lightThreshold, int maskDistance) {
    // Pixels above the light threshold become 255 and the rest 0. The L1 transform then gives each
    // pixel its city-block distance to the nearest dark pixel. Keeping distances strictly below
    // the limit means limit 1 keeps only the dark pixels, limit 2 adds their four neighbours, and
    // limits 0 and -1 give an empty mask.
    cv::Mat light;
    cv::threshold(grey, light, lightThreshold, 255, cv::THRESH_BINARY);
    cv::Mat distance;
    cv::distanceTransform(light, distance, cv::DIST_L1, cv::DIST_MASK_3, CV_32F);
    cv::Mat nearDark;
    cv::compare(distance, static_cast<double>(maskDistance), nearDark, cv::CMP_LT);
    return nearDark;
}

void ExpectSameNearDark(const cv::Mat& grey, const std::string& name) {
    // Limits -1 and 0 must give an empty mask on both routes.
    for (int maskDistance : {-1, 0, 1, 2, 4, 8, 11}) {
        cv::Mat dark;
        // This is the same threshold 220 as the reference, so both routes must treat grey 220 as
        // dark and 221 as light.
        algorithm::MakeDarkImage(grey, 220, dark);
        cv::Mat nearDark;
        algorithm::MakeNearDarkMask(dark, maskDistance, nearDark);
        const cv::Mat expected = NearDarkByDistance(grey, 220, maskDistance);
        ASSERT_EQ(nearDark.size(), expected.size());
        ASSERT_EQ(nearDark.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero(nearDark != expected), 0) << name << ", distance " << maskDistance;
    }
}

TEST(ToolkitDarkMasks, NearDarkMaskIsTheDistanceTransformMask) {
    cv::Mat page = testpages::DrawTextPageAtDpi(150, 1.3);
    testpages::AddBlackBorder(page, 20, 0, 12, 30);
    ExpectSameNearDark(page, "text page with borders");

    cv::RNG rng(7);
    for (int i = 0; i < 4; ++i) {
        cv::Mat noise(97 + 31 * i, 133 - 17 * i, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        // Mostly paper with scattered dark pixels, up to the image edges.
        cv::Mat sparse;
        cv::threshold(noise, sparse, 250, 255, cv::THRESH_BINARY_INV);
        cv::bitwise_not(sparse, sparse);
        sparse.setTo(0, noise < 3);
        ExpectSameNearDark(sparse, "sparse random " + std::to_string(i));
        ExpectSameNearDark(noise, "dense random " + std::to_string(i));
    }
    ExpectSameNearDark(cv::Mat(40, 30, CV_8UC1, cv::Scalar(255)), "no dark pixel");
}

TEST(ToolkitDarkMasks, CountSetPixelsClipsTheWindow) {
    cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(255));
    // The window (-5, -5, 10, 10) is clipped to the 5 x 5 square at the origin, so 25 pixels
    // count. A window wholly outside, or one with zero width, counts 0.
    EXPECT_EQ(algorithm::CountSetPixels(mask, cv::Rect(-5, -5, 10, 10)), 25);
    EXPECT_EQ(algorithm::CountSetPixels(mask, cv::Rect(20, 0, 5, 5)), 0);
    EXPECT_EQ(algorithm::CountSetPixels(mask, cv::Rect(2, 3, 0, 4)), 0);
}

TEST(ToolkitDarkMasks, MarginContentBoxTruncatesSinglePrecisionProducts) {
    // Each edge is a single-precision product truncated toward zero. For example, 2479 x 0.1 =
    // 247.9 gives 247, and 2479 x 0.9 = 2231.1 gives 2231 rather than 2479 - 247 = 2232.
    const algorithm::ContentBox a4 = algorithm::MarginContentBox(3508, 2479, 0.1f);
    EXPECT_EQ(a4.Box(), cv::Rect(247, 350, 2231 - 247, 3157 - 350));
    EXPECT_TRUE(a4.HasArea());
    // On a 1 x 1 page both products truncate to 0, which leaves a box with no area.
    EXPECT_FALSE(algorithm::MarginContentBox(1, 1, 0.08f).HasArea());
}

// A row counts only with at least two set pixels. One column leaves each of the 20 rows with one
// pixel, so the row fill is 0; two columns fill all 20 rows. Column fill is 1, then 2, of 5
// columns.
TEST(ToolkitDarkMasks, RowColumnFillOfStrokes) {
    float rowFill = 0.0f;
    float columnFill = 0.0f;
    cv::Mat stroke(20, 5, CV_8UC1, cv::Scalar(0));
    stroke.col(2).setTo(255);  // one pixel wide, standing
    ASSERT_TRUE(algorithm::ComputeRowColumnFill(stroke, 20, 5, rowFill, columnFill));
    EXPECT_EQ(rowFill, 0.0f);
    EXPECT_FLOAT_EQ(columnFill, 0.2f);
    stroke.col(3).setTo(255);  // two pixels wide
    ASSERT_TRUE(algorithm::ComputeRowColumnFill(stroke, 20, 5, rowFill, columnFill));
    EXPECT_EQ(rowFill, 1.0f);
    EXPECT_FLOAT_EQ(columnFill, 0.4f);
}

}  // namespace
