// The two static skew estimators: mean angle of long Hough segments, and the angle of the
// minimum-area rectangle of all ink.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

cv::Mat WhitePage() { return cv::Mat(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255)); }

// Binary page (0/255) with long ruled lines, rotated so they descend to the right by skew degrees.
cv::Mat RuledPage(double skew) {
    cv::Mat page = WhitePage();
    for (int y = 600; y <= 2800; y += 200)
        cv::line(page, cv::Point(400, y), cv::Point(2080, y), cv::Scalar(0), 3);
    cv::Mat skewed = testpages::SkewPage(page, skew);
    cv::threshold(skewed, skewed, 128, 255, cv::THRESH_BINARY);
    return skewed;
}

TEST(DeskewByLines, MeanAngleOfLongSegments) {
    for (double skew : {2.0, -3.0, 0.0}) {
        cv::Mat page = RuledPage(skew);
        EXPECT_NEAR(CImageAlgorithmDeskew::CalcSkewAngleByLines(page), skew, 0.3) << "skew " << skew;
    }
}

TEST(DeskewByLines, NoQualifyingSegmentGivesZero) {
    // Blank page: no segment at all.
    cv::Mat blank = WhitePage();
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByLines(blank), 0.0f);

    // Only steep segments (beyond 45 degrees) are found and all are left out: still 0, not NaN.
    cv::Mat vertical = WhitePage();
    for (int x = 400; x <= 2000; x += 400)
        cv::line(vertical, cv::Point(x, 300), cv::Point(x, 3200), cv::Scalar(0), 3);
    const float angle = CImageAlgorithmDeskew::CalcSkewAngleByLines(vertical);
    EXPECT_EQ(angle, 0.0f);

    cv::Mat empty;
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByLines(empty), 0.0f);
}

TEST(DeskewByLines, LeavesInputUntouched) {
    cv::Mat page = RuledPage(1.0);
    const cv::Mat before = page.clone();
    CImageAlgorithmDeskew::CalcSkewAngleByLines(page);
    EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0);
}

// Grey page with one filled rectangle of grey level `level` turned by tilt degrees (positive:
// descends to the right).
cv::Mat TiltedBlockPage(double tilt, int level = 40) {
    cv::Mat page = WhitePage();
    const cv::RotatedRect block(cv::Point2f(1240, 1750), cv::Size2f(1400, 700), static_cast<float>(tilt));
    cv::Point2f corners[4];
    block.points(corners);
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& p : corners) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(page, polygon, cv::Scalar(level), cv::LINE_AA);
    return page;
}

TEST(DeskewByRect, FoldedAngleOfInkRectangle) {
    for (double tilt : {3.0, -3.0, 0.8, 20.0}) {
        cv::Mat page = TiltedBlockPage(tilt);
        EXPECT_NEAR(CImageAlgorithmDeskew::CalcSkewAngleByRect(page), tilt, 0.1) << "tilt " << tilt;
    }
}

TEST(DeskewByRect, NoInkGivesZero) {
    cv::Mat blank = WhitePage();
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByRect(blank), 0.0f);

    // Isolated specks vanish in the erosion and leave no ink.
    cv::Mat specks = WhitePage();
    specks.at<uchar>(100, 100) = 0;
    specks.at<uchar>(3000, 2000) = 0;
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByRect(specks), 0.0f);

    cv::Mat empty;
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByRect(empty), 0.0f);
}

TEST(DeskewByRect, InkIsTwoHundredOrDarker) {
    // Samples above 200 are paper: a block at exactly 200 is ink and gives its tilt, one at 201
    // is paper and leaves no ink (0).
    cv::Mat atLimit = TiltedBlockPage(3.0, 200);
    EXPECT_NEAR(CImageAlgorithmDeskew::CalcSkewAngleByRect(atLimit), 3.0, 0.1);
    cv::Mat aboveLimit = TiltedBlockPage(3.0, 201);
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByRect(aboveLimit), 0.0f);
}

TEST(DeskewByRect, AxisAlignedInkGivesZero) {
    cv::Mat page = TiltedBlockPage(0.0);
    EXPECT_EQ(CImageAlgorithmDeskew::CalcSkewAngleByRect(page), 0.0f);
}

}  // namespace
