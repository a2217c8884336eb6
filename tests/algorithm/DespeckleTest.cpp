// Speckle search: blots and marks on generated pages with known boxes, the mapping of boxes back
// to the input's coordinates, the accumulation over runs, the row grouping against the plain
// per-row distance transform, and the inputs that are refused.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <random>
#include <string>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"
#include "TestPages.h"
#include "internal/RowGrouping.h"

namespace {

const cv::Scalar kBlack(0);

cv::Mat BlankPage(int rows = testpages::kA4Rows, int cols = testpages::kA4Cols, int type = CV_8UC1) {
    return cv::Mat(rows, cols, type, cv::Scalar::all(255));
}

std::vector<cv::Rect> Speckles(cv::Mat page) {
    CImageAlgorithmDespeckle despeckle;
    EXPECT_TRUE(despeckle.Excute(page));
    return despeckle.GetSpeckleRegions();
}

TEST(Despeckle, BlankAndCleanTextPagesHaveNoSpeckles) {
    EXPECT_TRUE(Speckles(BlankPage()).empty());
    EXPECT_TRUE(Speckles(BlankPage(testpages::kA4Rows, testpages::kA4Cols, CV_8UC3)).empty());
    EXPECT_TRUE(Speckles(BlankPage(600, 400)).empty());
    EXPECT_TRUE(Speckles(testpages::DrawTextPage()).empty());
}

// A filled 100 x 100 square alone on a reference page: the blur darkens one more pixel on each
// side (102 dark columns), the row grouping adds 19 pixels on each side (140 wide), and only the
// solid-blot rule holds, so the box is listed once and unchanged (the page is not resized).
TEST(Despeckle, SolidSquareIsReportedOnceWithItsGroupBox) {
    const cv::Rect expected(980, 1499, 140, 102);
    for (int type : {CV_8UC1, CV_8UC3}) {
        SCOPED_TRACE(type);
        cv::Mat page = BlankPage(testpages::kA4Rows, testpages::kA4Cols, type);
        cv::rectangle(page, cv::Rect(1000, 1500, 100, 100), cv::Scalar::all(0), cv::FILLED);
        const cv::Mat before = page.clone();
        EXPECT_EQ(Speckles(page), std::vector<cv::Rect>{expected});
        EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0) << "the input must not change";
    }
}

// One shape for each of the other rule groups, each reported once with its group box (the blur
// adds a pixel on each side, the row grouping 19 more on the left and right).
TEST(Despeckle, EachRuleGroupOnAShapeOfItsOwn) {
    struct Case {
        std::string name;
        void (*draw)(cv::Mat&);
        std::vector<cv::Rect> expected;
    };
    const std::vector<Case> cases = {
        // Few dense columns for its height: the sparse line-like rule.
        {"vertical stroke 2 x 200",
         [](cv::Mat& p) { cv::rectangle(p, cv::Rect(1000, 1000, 2, 200), kBlack, -1); },
         {cv::Rect(980, 999, 42, 202)}},
        // Dense rows and columns, low, alone in its window: the isolated-dot rule. The dense
        // columns are counted against the group box, so only a mark some 255 pixels wide gets
        // there; a real dot never does.
        {"dash 300 x 3",
         [](cv::Mat& p) { cv::rectangle(p, cv::Rect(1000, 1000, 300, 3), kBlack, -1); },
         {cv::Rect(980, 999, 340, 5)}},
        {"dot 5 x 5", [](cv::Mat& p) { cv::rectangle(p, cv::Rect(1000, 1000, 5, 5), kBlack, -1); }, {}},
        // Little dark in a half-filled group, moderate edges: the faint-smudge rule.
        {"ring of radius 80",
         [](cv::Mat& p) { cv::circle(p, cv::Point(1000, 1000), 80, kBlack, 3, cv::LINE_8); },
         {cv::Rect(898, 917, 205, 167)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = BlankPage();
        c.draw(page);
        EXPECT_EQ(Speckles(page), c.expected);
    }
}

// Text blocks are kept out by size: a group of more than 50000 pixels is never judged.
TEST(Despeckle, GroupAboveFiftyThousandPixelsIsNeverReported) {
    cv::Mat page = BlankPage();
    cv::rectangle(page, cv::Rect(800, 1200, 300, 300), kBlack, cv::FILLED);  // group 338 x 302
    EXPECT_TRUE(Speckles(page).empty());
}

// Two dark squares side by side: a paper gap of 38 pixels (after the blur) still joins their
// groups along the rows, a gap of 39 pixels leaves the middle column 20 pixels from both.
TEST(Despeckle, RowGroupingJoinsGapsUpTo38Pixels) {
    struct Case {
        int inkGap;  // paper columns between the drawn squares; the blur takes one on each side
        std::vector<cv::Rect> expected;
    };
    const std::vector<Case> cases = {
        {40, {cv::Rect(980, 1499, 280, 102)}},
        {41, {cv::Rect(980, 1499, 140, 102), cv::Rect(1121, 1499, 140, 102)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inkGap);
        cv::Mat page = BlankPage();
        cv::rectangle(page, cv::Rect(1000, 1500, 100, 100), kBlack, cv::FILLED);
        cv::rectangle(page, cv::Rect(1100 + c.inkGap, 1500, 100, 100), kBlack, cv::FILLED);
        EXPECT_EQ(Speckles(page), c.expected);
    }
}

// A 1754 x 1240 page is measured enlarged by 2: its boxes are the enlarged page's boxes with
// every field halved and truncated, e.g. (400, 600, 81, 61) -> (200, 300, 40, 30).
TEST(Despeckle, BoxesOfASmallPageAreMappedBackToItsPixels) {
    cv::Mat small = BlankPage(1754, 1240);
    cv::rectangle(small, cv::Rect(500, 700, 50, 50), kBlack, cv::FILLED);
    cv::Mat enlarged;
    cv::resize(small, enlarged, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);

    const std::vector<cv::Rect> big = Speckles(enlarged);
    ASSERT_EQ(big.size(), 1u);
    const std::vector<cv::Rect> found = Speckles(small);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], cv::Rect(big[0].x / 2, big[0].y / 2, big[0].width / 2, big[0].height / 2));
    // The enlarged box starts on an odd row, so the truncation shows.
    EXPECT_EQ(big[0], cv::Rect(980, 1399, 140, 102));
    EXPECT_EQ(found[0], cv::Rect(490, 699, 70, 51));
}

// Runs append; boxes of an earlier run are already in input pixels and are not mapped again.
TEST(Despeckle, SecondRunAppendsWithoutRemappingTheFirst) {
    cv::Mat small = BlankPage(1754, 1240);
    cv::rectangle(small, cv::Rect(500, 700, 50, 50), kBlack, cv::FILLED);
    CImageAlgorithmDespeckle despeckle;
    ASSERT_TRUE(despeckle.Excute(small));
    const std::vector<cv::Rect> first = despeckle.GetSpeckleRegions();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(despeckle.Excute(small));
    EXPECT_EQ(despeckle.GetSpeckleRegions(), (std::vector<cv::Rect>{first[0], first[0]}));
    cv::Mat blank = BlankPage();
    ASSERT_TRUE(despeckle.Excute(blank));
    EXPECT_EQ(despeckle.GetSpeckleRegions().size(), 2u);
}

TEST(Despeckle, RefusesOtherDepthsAndChannelCountsWithoutAppending) {
    const std::vector<std::pair<std::string, cv::Mat>> refused = {
        {"two channels", cv::Mat(400, 300, CV_8UC2, cv::Scalar::all(255))},
        {"four channels", cv::Mat(400, 300, CV_8UC4, cv::Scalar::all(255))},
        {"16-bit grey", cv::Mat(400, 300, CV_16UC1, cv::Scalar::all(65535))},
        {"float grey", cv::Mat(400, 300, CV_32FC1, cv::Scalar::all(1.0))},
    };
    for (const auto& [name, image] : refused) {
        SCOPED_TRACE(name);
        DespeckleProbe despeckle;
        despeckle.speckleRegions = {cv::Rect(1, 2, 3, 4)};
        cv::Mat page = image;
        EXPECT_FALSE(despeckle.Excute(page));
        EXPECT_EQ(despeckle.GetSpeckleRegions(), std::vector<cv::Rect>{cv::Rect(1, 2, 3, 4)});
    }
}

// The plain route: a Euclidean distance transform of each single row of the paper mask, then
// "distance < gap". (A 3 x 3 mask approximation would give 19.1 for 20 and join 39-pixel gaps.)
cv::Mat GroupByRowDistance(const cv::Mat& grey, double paperThreshold, int rowGap) {
    cv::Mat light;
    cv::threshold(grey, light, paperThreshold, 255.0, cv::THRESH_BINARY);
    cv::Mat group(grey.size(), CV_8UC1);
    for (int y = 0; y < grey.rows; ++y) {
        cv::Mat distance;
        cv::distanceTransform(light.row(y), distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        cv::Mat near;
        cv::compare(distance, static_cast<double>(rowGap), near, cv::CMP_LT);
        near.copyTo(group.row(y));
    }
    return group;
}

cv::Mat GroupByDilation(const cv::Mat& grey, double paperThreshold, int rowGap) {
    cv::Mat group;
    algorithm::GroupDarkAlongRows(grey, algorithm::DarkLevelBelowPaperThreshold(paperThreshold), rowGap,
                                  group);
    return group;
}

TEST(DespeckleRowGrouping, GapBoundaryOnOneRow) {
    for (int gap : {38, 39}) {
        SCOPED_TRACE(gap);
        cv::Mat row(1, 200, CV_8UC1, cv::Scalar(255));
        row.colRange(50, 60).setTo(0);
        row.colRange(60 + gap, 70 + gap).setTo(0);
        const cv::Mat group = GroupByDilation(row, 220.0, 20);
        // 38: every gap column is at most 19 from a run; 39: the middle one is 20 from both.
        EXPECT_EQ(cv::countNonZero(group.colRange(60, 60 + gap)), 38);
        if (gap == 39) {
            EXPECT_EQ(group.at<uchar>(0, 60 + 19), 0);
        }
        EXPECT_EQ(group.at<uchar>(0, 31), 255);  // 19 columns left of the first run
        EXPECT_EQ(group.at<uchar>(0, 30), 0);    // 20 columns
    }
}

TEST(DespeckleRowGrouping, DilationEqualsPerRowDistanceTransform) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> level(0, 255);
    std::bernoulli_distribution ink(0.03);
    for (int sample = 0; sample < 6; ++sample) {
        cv::Mat grey(23 + sample, 301 + 17 * sample, CV_8UC1);
        for (int y = 0; y < grey.rows; ++y) {
            for (int x = 0; x < grey.cols; ++x) {
                grey.at<uchar>(y, x) = ink(rng) ? static_cast<uchar>(level(rng)) : 255;
            }
        }
        grey.row(3).setTo(255);  // a row without any dark sample
        for (double threshold : {220.0, 220.7, 0.0, -1.0, 254.0, 255.0, 400.0}) {
            for (int rowGap : {0, 1, 2, 20, 64, 1000}) {
                SCOPED_TRACE(::testing::Message()
                             << "sample " << sample << " threshold " << threshold << " gap " << rowGap);
                const cv::Mat expected = GroupByRowDistance(grey, threshold, rowGap);
                const cv::Mat actual = GroupByDilation(grey, threshold, rowGap);
                ASSERT_EQ(cv::norm(expected, actual, cv::NORM_INF), 0.0);
            }
        }
    }
}

}  // namespace
