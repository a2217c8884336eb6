// The drawing helpers of the test pages report what they drew, so that tests of the detectors
// compare their findings with it; the pages at other resolutions scale like the reference page.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdlib>
#include <vector>

#include "TestPages.h"

namespace {

// Pixels that differ between two pages of the same size, as a mask.
cv::Mat ChangedMask(const cv::Mat& before, const cv::Mat& after) {
    cv::Mat difference;
    cv::absdiff(before, after, difference);
    cv::Mat changed = difference.reshape(1, static_cast<int>(difference.total())) > 0;
    cv::reduce(changed, changed, 1, cv::REDUCE_MAX);  // a pixel changed when any channel did
    return changed.reshape(1, before.rows);
}

TEST(TestPagesGroundTruth, BlackBorderReturnsThePaintedSidesClipped) {
    cv::Mat page(200, 100, CV_8UC1, cv::Scalar(255));
    const std::vector<cv::Rect> sides = testpages::AddBlackBorder(page, 10, 0, 150, 5);
    const std::vector<cv::Rect> expected = {cv::Rect(0, 0, 10, 200), cv::Rect(0, 0, 100, 200),
                                            cv::Rect(0, 195, 100, 5)};
    EXPECT_EQ(sides, expected);  // the right side is wider than the page and clipped to it
    for (const cv::Rect& side : sides) EXPECT_EQ(cv::countNonZero(page(side)), 0);

    cv::Mat narrow(50, 60, CV_8UC1, cv::Scalar(255));
    const std::vector<cv::Rect> two = testpages::AddBlackBorder(narrow, 0, 4, 6, 0);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(cv::countNonZero(narrow == 0), 4 * 60 + 6 * 46);
    cv::Mat empty;
    EXPECT_TRUE(testpages::AddBlackBorder(empty, 5, 5, 5, 5).empty());
}

TEST(TestPagesGroundTruth, DiscReturnsCentreAndRadius) {
    cv::Mat page(300, 300, CV_8UC1, cv::Scalar(255));
    const testpages::Disc disc = testpages::AddDisc(page, cv::Point(120, 80), 30);
    EXPECT_EQ(disc.centre, cv::Point(120, 80));
    EXPECT_EQ(disc.radius, 30);
    EXPECT_EQ(page.at<uchar>(80, 120), 0);
    EXPECT_EQ(page.at<uchar>(80, 120 + 28), 0);
    EXPECT_EQ(page.at<uchar>(80, 120 + 33), 255);
    EXPECT_EQ(testpages::AddDisc(page, cv::Point(10, 10), 0).radius, 0);
}

TEST(TestPagesGroundTruth, RedStampReturnsTheBoxOfTheRing) {
    cv::Mat page(400, 400, CV_8UC3, cv::Scalar::all(255));
    const cv::Mat before = page.clone();
    const cv::Rect box = testpages::AddRedStamp(page, cv::Point(200, 150), 60, 12);
    // Outer edge of the ring: radius + thickness / 2, give or take the smoothed edge.
    const int reach = 60 + 6;
    EXPECT_NEAR(box.x, 200 - reach, 2);
    EXPECT_NEAR(box.y, 150 - reach, 2);
    EXPECT_NEAR(box.width, 2 * reach + 1, 4);
    EXPECT_NEAR(box.height, 2 * reach + 1, 4);
    const cv::Mat changed = ChangedMask(before, page);
    EXPECT_EQ(cv::countNonZero(changed), cv::countNonZero(changed(box)));

    // Clipped at the page corner; nothing on a grey page.
    cv::Mat corner(100, 100, CV_8UC3, cv::Scalar::all(255));
    EXPECT_EQ(testpages::AddRedStamp(corner, cv::Point(0, 0), 40, 8) & cv::Rect(0, 0, 100, 100),
              testpages::AddRedStamp(corner, cv::Point(0, 0), 40, 8));
    cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(255));
    EXPECT_TRUE(testpages::AddRedStamp(grey, cv::Point(50, 50), 20).empty());
}

TEST(TestPagesGroundTruth, BlotReturnsTheBoxOfItsInkInsideTheArea) {
    cv::Mat page(500, 500, CV_8UC1, cv::Scalar(255));
    const cv::Mat before = page.clone();
    const cv::Rect area(100, 200, 120, 80);
    const cv::Rect box = testpages::AddBlot(page, area, 3);
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box & area, box);
    const cv::Mat changed = ChangedMask(before, page);
    EXPECT_EQ(cv::countNonZero(changed), cv::countNonZero(changed(box)));
    // The box is tight: each of its edges holds a changed pixel.
    EXPECT_GT(cv::countNonZero(changed(cv::Rect(box.x, box.y, box.width, 1))), 0);
    EXPECT_GT(cv::countNonZero(changed(cv::Rect(box.x, box.br().y - 1, box.width, 1))), 0);
    EXPECT_GT(cv::countNonZero(changed(cv::Rect(box.x, box.y, 1, box.height))), 0);
    EXPECT_GT(cv::countNonZero(changed(cv::Rect(box.br().x - 1, box.y, 1, box.height))), 0);

    cv::Mat small(50, 50, CV_8UC1, cv::Scalar(255));
    EXPECT_TRUE(testpages::AddBlot(small, cv::Rect(60, 60, 10, 10)).empty());  // off the page
}

TEST(TestPagesGroundTruth, PagesAtOtherResolutionsScaleFromTheReference) {
    const testpages::TextPageOptions reference;
    const testpages::TextPageOptions at300 = testpages::TextPageOptionsAtDpi(300);
    EXPECT_EQ(at300.rows, reference.rows);
    EXPECT_EQ(at300.cols, reference.cols);
    EXPECT_EQ(at300.lineSpacing, reference.lineSpacing);
    EXPECT_EQ(at300.fontScale, reference.fontScale);

    const testpages::TextPageOptions at150 = testpages::TextPageOptionsAtDpi(150);
    EXPECT_EQ(at150.rows, 1754);
    EXPECT_EQ(at150.cols, 1240);  // 1239.5 rounds up
    EXPECT_EQ(at150.marginLeft, 125);
    EXPECT_EQ(at150.lineSpacing, 35);
    EXPECT_EQ(at150.thickness, 2);  // 1.5 rounds up
    EXPECT_DOUBLE_EQ(at150.fontScale, reference.fontScale / 2.0);

    const cv::Mat page = testpages::DrawTextPageAtDpi(150, 1.0);
    EXPECT_EQ(page.size(), cv::Size(1240, 1754));
    EXPECT_GT(cv::countNonZero(page < 128), 0);
}

}  // namespace
