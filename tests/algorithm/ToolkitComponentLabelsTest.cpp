// The component labelling of the margin searches must give the labels, boxes and areas of
// cv::connectedComponentsWithStats.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "TestPages.h"
#include "internal/ComponentLabels.h"

namespace {

// Compares the whole stats table, background row included, so every image passed here must contain
// at least one zero pixel. The all-set image is checked separately below.
void ExpectSameAsOpenCv(const cv::Mat& binary, const std::string& name) {
    SCOPED_TRACE(name);
    cv::Mat expectedLabels;
    cv::Mat expectedStats;
    cv::Mat centroids;
    const int expectedCount =
        cv::connectedComponentsWithStats(binary, expectedLabels, expectedStats, centroids, 8, CV_32S);
    cv::Mat labels;
    cv::Mat stats;
    ASSERT_EQ(algorithm::LabelComponentsWithBoxes(binary, labels, stats), expectedCount);
    ASSERT_EQ(labels.type(), CV_32SC1);
    // A zero count of differing pixels means the same numbering as well as the same split into
    // components, so the own labelling must number components in OpenCV's order.
    EXPECT_EQ(cv::countNonZero(labels != expectedLabels), 0);
    ASSERT_EQ(stats.size(), expectedStats.size());
    ASSERT_EQ(stats.type(), CV_32SC1);
    EXPECT_EQ(cv::countNonZero(stats != expectedStats), 0);
}

TEST(ToolkitComponentLabels, SameLabelsBoxesAndAreasAsOpenCv) {
    cv::Mat page = testpages::DrawTextPageAtDpi(150, 2.0);
    testpages::AddBlackBorder(page, 30, 20, 0, 12);
    // Thresholding both ways makes the ink and borders the foreground first, then the paper around
    // them.
    ExpectSameAsOpenCv(page < 128, "text page with borders");
    ExpectSameAsOpenCv(page >= 128, "its paper");

    cv::RNG rng(11);
    for (int i = 0; i < 6; ++i) {
        cv::Mat noise(64 + 37 * i, 211 - 23 * i, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        const int level = 40 + 40 * i;  // from sparse specks to mostly set
        ExpectSameAsOpenCv(noise < level, "random, level " + std::to_string(level));
    }
    // With no set pixel the count is 1: only the background label.
    ExpectSameAsOpenCv(cv::Mat::zeros(9, 7, CV_8UC1), "empty");
    cv::Mat one = cv::Mat::zeros(1, 1, CV_8UC1);
    ExpectSameAsOpenCv(one, "one background pixel");
}

// Without a zero pixel the background has no pixels: area 0, no box.
TEST(ToolkitComponentLabels, FullImageHasEmptyBackground) {
    const cv::Mat full(5, 8, CV_8UC1, cv::Scalar(255));
    cv::Mat labels;
    cv::Mat stats;
    ASSERT_EQ(algorithm::LabelComponentsWithBoxes(full, labels, stats), 2);
    EXPECT_EQ(stats.at<int>(0, cv::CC_STAT_AREA), 0);
    // Only the sign is checked, since a box with no pixels has no defined corners.
    EXPECT_LT(stats.at<int>(0, cv::CC_STAT_WIDTH), 0);
    EXPECT_EQ(stats.at<int>(1, cv::CC_STAT_AREA), 40);
    EXPECT_EQ(cv::Rect(stats.at<int>(1, 0), stats.at<int>(1, 1), stats.at<int>(1, 2), stats.at<int>(1, 3)),
              cv::Rect(0, 0, 8, 5));
}

}  // namespace
