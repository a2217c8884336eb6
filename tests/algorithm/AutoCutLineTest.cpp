// Cut line of double-page scans, drawn with the true position of the line between the pages.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <vector>

#include "Algorithm.h"
#include "ScanPages.h"

namespace {

using Segment = cv::Vec<int, 4>;

// Opens the steps of the cut-line search to the tests.
struct CutLineSteps : CImageAlgorithmFindAutoCutLine {
    using CImageAlgorithmFindAutoCutLine::cutLine;
    using CImageAlgorithmFindAutoCutLine::FindCutLineByCenterLine;
    using CImageAlgorithmFindAutoCutLine::FindCutLineByOuterContour;
    using CImageAlgorithmFindAutoCutLine::FindCutLineByProjection;
    using CImageAlgorithmFindAutoCutLine::FindValidCutLine;
    using CImageAlgorithmFindAutoCutLine::horizontalLines;
    using CImageAlgorithmFindAutoCutLine::Preprocess;
    using CImageAlgorithmFindAutoCutLine::scale;
    using CImageAlgorithmFindAutoCutLine::verticalCutLines;
    using CImageAlgorithmFindAutoCutLine::verticalLines;
};

// Two pages of 1200 x 850 side by side: under the 1760-pixel working size, so nothing is reduced.
testpages::DoublePageOptions SmallBook(testpages::GutterStyle gutter) {
    testpages::DoublePageOptions options;
    options.rows = 1200;
    options.cols = 1700;
    options.gutter = gutter;
    options.gutterWidth = 4;
    return options;
}

TEST(AutoCutLine, DarkGutterGivesAVerticalLineAcrossTheWholeScan) {
    const testpages::DoublePage book = testpages::DrawDoublePage(SmallBook(testpages::GutterStyle::Line));
    CImageAlgorithmFindAutoCutLine cut;
    cv::Mat image = book.image;
    ASSERT_TRUE(cut.Excute(image));
    const Segment line = cut.GetAuotCutLine();
    // A colour scan of the same grey pixels gives the same line (red-first grey copy).
    testpages::DoublePageOptions colourOptions = SmallBook(testpages::GutterStyle::Line);
    colourOptions.channels = 3;
    cv::Mat colour = testpages::DrawDoublePage(colourOptions).image;
    CImageAlgorithmFindAutoCutLine colourCut;
    ASSERT_TRUE(colourCut.Excute(colour));
    EXPECT_EQ(colourCut.GetAuotCutLine(), line);
    EXPECT_TRUE(cut.IsVerticalCutLines());
    // From the top border to the bottom border (the row count).
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(line[3], book.image.rows);
    // On the gutter line: the mask draws both edges of the dark line two pixels thick.
    EXPECT_NEAR(line[0], book.cut, 4);
    EXPECT_NEAR(line[2], book.cut, 4);
}

TEST(AutoCutLine, PortraitScanGetsAHorizontalCut) {
    for (testpages::GutterStyle gutter : {testpages::GutterStyle::Line, testpages::GutterStyle::White}) {
        testpages::DoublePageOptions options = SmallBook(gutter);
        std::swap(options.rows, options.cols);
        const testpages::DoublePage book = testpages::DrawDoublePage(options);
        ASSERT_FALSE(book.vertical);
        CImageAlgorithmFindAutoCutLine cut;
        cv::Mat image = book.image;
        ASSERT_TRUE(cut.Excute(image));
        const Segment line = cut.GetAuotCutLine();
        EXPECT_FALSE(cut.IsVerticalCutLines());
        EXPECT_EQ(line[0], 0);
        EXPECT_EQ(line[2], book.image.cols);
        // The white gutter is found as the middle of the white run between the text blocks,
        // which reaches from the ragged last lines of the upper page to the lower page's text.
        const int tolerance = gutter == testpages::GutterStyle::Line ? 4 : 150;
        EXPECT_NEAR(line[1], book.cut, tolerance);
        EXPECT_NEAR(line[3], book.cut, tolerance);
    }
}

TEST(AutoCutLine, LargeScanIsSearchedAtHalfSizeAndReportedAtFullSize) {
    // 3520 x 2480: the working copy is 1760 x 1240 (scale 0.5).
    testpages::DoublePageOptions options;
    options.rows = 2480;
    options.cols = 3520;
    options.gutterWidth = 8;
    const testpages::DoublePage book = testpages::DrawDoublePage(options);
    CutLineSteps cut;
    cv::Mat image = book.image;
    ASSERT_TRUE(cut.Excute(image));
    EXPECT_EQ(cut.scale, 0.5f);
    const Segment line = cut.GetAuotCutLine();
    EXPECT_NEAR(line[0], 1760, 8);
    EXPECT_NEAR(line[2], 1760, 8);
    EXPECT_EQ(line[3], 2480);
}

TEST(AutoCutLine, CentreLineFoundInTheWorkingCopyIsDividedByTheScale) {
    // A gutter at x = 880 of a 1760 x 1240 working copy of a 3520 x 2480 scan is x = 1760.
    CutLineSteps cut;
    cut.scale = 0.5f;
    cut.verticalCutLines = true;
    cut.verticalLines = {Segment(880, 100, 880, 1100)};
    cv::Mat mask = cv::Mat::zeros(1240, 1760, CV_8UC1);
    Segment line;
    ASSERT_TRUE(cut.FindCutLineByCenterLine(mask, line));
    EXPECT_EQ(line, Segment(1760, 0, 1760, 2480));
}

TEST(AutoCutLine, CandidateNearestToTheReferenceWins) {
    // Both lines are long enough and near enough to the middle (x = 500); the one listed first is
    // 60 pixels off, the second 5. Candidates are examined nearest first.
    CutLineSteps cut;
    cut.verticalCutLines = true;
    cut.verticalLines = {Segment(560, 50, 560, 750), Segment(495, 0, 495, 800), Segment(505, 0, 505, 100)};
    cv::Mat mask = cv::Mat::zeros(800, 1000, CV_8UC1);
    double minLength = 800 / 3.0;
    double maxOffset = 80.0;
    Segment line(-1, -1, -1, -1);
    ASSERT_TRUE(cut.FindValidCutLine(mask, 500.0, minLength, maxOffset, line));
    EXPECT_EQ(line, Segment(495, 0, 495, 800));
    // None long enough: false and the line is left alone.
    minLength = 800.0;
    line = Segment(-1, -1, -1, -1);
    EXPECT_FALSE(cut.FindValidCutLine(mask, 500.0, minLength, maxOffset, line));
    EXPECT_EQ(line, Segment(-1, -1, -1, -1));
}

TEST(AutoCutLine, WhiteGutterIsFoundByTheProjection) {
    const testpages::DoublePage book = testpages::DrawDoublePage(SmallBook(testpages::GutterStyle::White));
    CutLineSteps cut;
    cv::Mat image = book.image;
    ASSERT_TRUE(cut.Excute(image));
    const Segment line = cut.GetAuotCutLine();
    EXPECT_EQ(line[0], line[2]);
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(line[3], book.image.rows);
    // No long line near the middle; the projection answers with the same line.
    cv::Mat mask;
    ASSERT_TRUE(cut.Preprocess(image, true, mask));
    Segment centre;
    EXPECT_FALSE(cut.FindCutLineByCenterLine(mask, centre));
    Segment projected;
    ASSERT_TRUE(cut.FindCutLineByProjection(image, projected));
    EXPECT_EQ(projected, line);
    // The line runs through the white gap: no ink in its column.
    cv::Mat column = book.image.col(line[0]);
    EXPECT_EQ(cv::countNonZero(column < 128), 0);
    EXPECT_NEAR(line[0], book.cut, 100);
}

// A white scan with dark bed strips of the given widths on the left and the right (0 = none):
// nothing in the middle fifth, page edges only where a strip is.
cv::Mat BedStrips(int rows, int cols, int left, int right) {
    cv::Mat image(rows, cols, CV_8UC1, cv::Scalar(255));
    if (left > 0) image.colRange(0, left).setTo(cv::Scalar(30));
    if (right > 0) image.colRange(cols - right, cols).setTo(cv::Scalar(30));
    return image;
}

TEST(AutoCutLine, UniformMiddleLeavesTheCutToThePageEdges) {
    cv::Mat image = BedStrips(1000, 1600, 120, 80);
    CutLineSteps cut;
    cv::Mat copy = image;
    Segment projected(-1, -1, -1, -1);
    EXPECT_FALSE(cut.FindCutLineByProjection(copy, projected));
    EXPECT_EQ(projected, Segment(-1, -1, -1, -1));
    ASSERT_TRUE(cut.Excute(image));
    // Midway between the two page edges (at 120 and 1520, give or take the mask's thickness).
    const Segment line = cut.GetAuotCutLine();
    EXPECT_NEAR(line[0], (120 + 1520) / 2, 3);
    EXPECT_EQ(line[0], line[2]);
    EXPECT_EQ(line[3], 1000);
}

TEST(AutoCutLine, OnlyTheLeftPageEdgeIsAveragedWithTheRightBorder) {
    // The edge must lie within a tenth of the width of the border (160 pixels here).
    cv::Mat image = BedStrips(1000, 1600, 100, 0);
    CImageAlgorithmFindAutoCutLine cut;
    ASSERT_TRUE(cut.Excute(image));
    const Segment line = cut.GetAuotCutLine();
    EXPECT_NEAR(line[0], (100 + 1600) / 2, 3);
    EXPECT_EQ(line[3], 1000);
}

TEST(AutoCutLine, BlankScanFindsNothingAndKeepsTheZeroLine) {
    for (int level : {0, 255}) {
        cv::Mat image(900, 1300, CV_8UC1, cv::Scalar(level));
        CImageAlgorithmFindAutoCutLine cut;
        EXPECT_FALSE(cut.Excute(image)) << "level " << level;
        EXPECT_EQ(cut.GetAuotCutLine(), Segment(0, 0, 0, 0)) << "level " << level;
    }
}

TEST(AutoCutLine, FailedRunKeepsTheEarlierLine) {
    const testpages::DoublePage book = testpages::DrawDoublePage(SmallBook(testpages::GutterStyle::Line));
    CImageAlgorithmFindAutoCutLine cut;
    cv::Mat image = book.image;
    ASSERT_TRUE(cut.Excute(image));
    const Segment found = cut.GetAuotCutLine();
    cv::Mat blank(900, 1300, CV_8UC1, cv::Scalar(255));
    EXPECT_FALSE(cut.Excute(blank));
    EXPECT_EQ(cut.GetAuotCutLine(), found);
}

TEST(AutoCutLine, ScaleIsSetOnlyAboveTheWorkingSize) {
    struct Case {
        int rows, cols;
        float scale;
    };
    for (const Case& c :
         {Case{1000, 1760, 1.0f}, Case{1761, 900, 1760.0f / 1761.0f}, Case{2000, 3520, 0.5f}}) {
        cv::Mat image(c.rows, c.cols, CV_8UC1, cv::Scalar(255));
        CutLineSteps cut;
        cv::Mat mask;
        ASSERT_TRUE(cut.Preprocess(image, false, mask));
        EXPECT_EQ(cut.scale, c.scale) << c.rows << " x " << c.cols;
        EXPECT_EQ(std::max(mask.rows, mask.cols), std::min(1760, std::max(c.rows, c.cols)));
    }
}

TEST(AutoCutLine, TinyAndThinScansDoNotRaise) {
    for (const cv::Size& size : {cv::Size(1, 1), cv::Size(5, 2), cv::Size(2, 7), cv::Size(40, 30)}) {
        cv::Mat image(size, CV_8UC3, cv::Scalar(200, 100, 50));
        image.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 0);
        CImageAlgorithmFindAutoCutLine cut;
        EXPECT_NO_THROW(cut.Excute(image)) << size;
    }
}

}  // namespace
