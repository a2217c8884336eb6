// Component boxes from runs must be the boxes, areas, centroids, label order and pixel labels of
// cv::connectedComponentsWithStats.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "SamplePages.h"
#include "TestPages.h"
#include "internal/RunComponents.h"

namespace {

void ExpectSameAsOpenCv(const cv::Mat& binary, const std::string& name) {
    SCOPED_TRACE(name);
    cv::Mat labels;
    cv::Mat expected;
    cv::Mat centroids;
    const int expectedCount =
        cv::connectedComponentsWithStats(binary, labels, expected, centroids, 8, CV_32S);
    cv::Mat stats;
    ASSERT_EQ(algorithm::ComponentBoxesByRuns(binary, stats), expectedCount);
    ASSERT_EQ(stats.size(), expected.size());
    ASSERT_EQ(stats.type(), CV_32SC1);
    // Row 0 (the background) only where it has pixels: OpenCV leaves an empty box undefined.
    const int first = expected.at<int>(0, cv::CC_STAT_AREA) > 0 ? 0 : 1;
    EXPECT_EQ(cv::countNonZero(stats.rowRange(first, stats.rows) != expected.rowRange(first, expected.rows)),
              0);
    // Centroids to the last bit, through both entry points.
    cv::Mat statsToo;
    cv::Mat ownCentroids;
    ASSERT_EQ(algorithm::ComponentStatsByRuns(binary, statsToo, ownCentroids), expectedCount);
    EXPECT_EQ(cv::countNonZero(statsToo != stats), 0);
    ASSERT_EQ(ownCentroids.size(), centroids.size());
    ASSERT_EQ(ownCentroids.type(), CV_64FC1);
    for (int label = first; label < expectedCount; ++label) {
        EXPECT_EQ(ownCentroids.at<double>(label, 0), centroids.at<double>(label, 0)) << "label " << label;
        EXPECT_EQ(ownCentroids.at<double>(label, 1), centroids.at<double>(label, 1)) << "label " << label;
    }

    // Each component's mask in its box and in a window reaching outside the image.
    const algorithm::RunComponents components(binary);
    for (int label = 1; label < expectedCount; ++label) {
        const cv::Rect box(
            expected.at<int>(label, cv::CC_STAT_LEFT), expected.at<int>(label, cv::CC_STAT_TOP),
            expected.at<int>(label, cv::CC_STAT_WIDTH), expected.at<int>(label, cv::CC_STAT_HEIGHT));
        cv::Mat own;
        cv::compare(labels(box), label, own, cv::CMP_EQ);
        const cv::Mat mask = components.ComponentMask(label, box);
        ASSERT_EQ(mask.size(), box.size());
        ASSERT_EQ(cv::countNonZero(mask != own), 0) << "label " << label;
    }
    if (expectedCount > 1) {
        const cv::Rect wide(-3, -2, binary.cols + 6, binary.rows / 2 + 3);  // overlaps the image
        cv::Mat inside = cv::Mat::zeros(wide.size(), CV_8UC1);
        const cv::Rect clipped = wide & cv::Rect(0, 0, binary.cols, binary.rows);
        cv::Mat own;
        cv::compare(labels(clipped), 1, own, cv::CMP_EQ);
        own.copyTo(inside(clipped - wide.tl()));
        EXPECT_EQ(cv::countNonZero(components.ComponentMask(1, wide) != inside), 0);
    }
    // The label of every pixel, and 0 outside the image.
    int wrongLabels = 0;
    for (int y = 0; y < binary.rows; ++y)
        for (int x = 0; x < binary.cols; ++x)
            wrongLabels += components.LabelAt(cv::Point(x, y)) != labels.at<int>(y, x) ? 1 : 0;
    EXPECT_EQ(wrongLabels, 0);
    for (const cv::Point outside :
         {cv::Point(-1, 0), cv::Point(0, -1), cv::Point(binary.cols, 0), cv::Point(0, binary.rows)})
        EXPECT_EQ(components.LabelAt(outside), 0) << outside;
    EXPECT_TRUE(components.ComponentMask(0, cv::Rect(0, 0, 1, 1)).empty());
    EXPECT_TRUE(components.ComponentMask(expectedCount, cv::Rect(0, 0, 1, 1)).empty());
}

TEST(ToolkitRunComponents, SameBoxesAreasAndOrderAsOpenCv) {
    cv::Mat page = testpages::DrawTextPageAtDpi(150, 2.0);
    testpages::AddBlackBorder(page, 30, 20, 0, 12);
    ExpectSameAsOpenCv(page < 128, "text page with borders");
    ExpectSameAsOpenCv(page >= 128, "its paper");

    // The noise finder's blobs: a page with specks, binarised and dilated by a 7 x 7 square.
    cv::Mat specks = testpages::DrawTextPageAtDpi(150, 1.0);
    testpages::AddSpecks(specks, 80, 4);
    cv::Mat blobs;
    cv::threshold(specks, blobs, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::dilate(blobs, blobs, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
    ExpectSameAsOpenCv(blobs, "dilated ink of a page with specks");

    // A border shadow cut along its diagonals, as the bending-border test cuts it.
    cv::Mat shadow = cv::Mat::zeros(400, 300, CV_8UC1);
    cv::rectangle(shadow, cv::Rect(0, 0, 300, 400), cv::Scalar(255), 12);
    cv::line(shadow, cv::Point(0, 0), cv::Point(299, 399), cv::Scalar(0), 1, cv::LINE_4);
    cv::line(shadow, cv::Point(0, 399), cv::Point(299, 0), cv::Scalar(0), 1, cv::LINE_4);
    ExpectSameAsOpenCv(shadow, "cut frame");

    cv::RNG rng(5);
    for (int i = 0; i < 8; ++i) {
        cv::Mat noise(33 + 41 * i, 257 - 29 * i, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        const int level = 20 + 30 * i;  // from sparse specks to mostly set
        ExpectSameAsOpenCv(noise < level, "random, level " + std::to_string(level));
    }
    ExpectSameAsOpenCv(cv::Mat::zeros(9, 7, CV_8UC1), "empty");
    ExpectSameAsOpenCv(cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)), "one set pixel");
    ExpectSameAsOpenCv(cv::Mat(6, 5, CV_8UC1, cv::Scalar(255)), "all set");
}

}  // namespace
