// Page outline: corners of a sheet lying on a dark scanner bed, drawn with known corners.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"
#include "ScanPages.h"

namespace {

using Corners = std::vector<cv::Point_<float>>;

// A scan of about 1400 x 1000 pixels keeps the tests fast; the outline method scales its corner
// window with the scan (8 pixels here, pushed outward by 4).
testpages::SheetOnBedOptions SmallScan(double turnDegrees) {
    testpages::SheetOnBedOptions options;
    options.rows = 1400;
    options.cols = 1000;
    options.sheetRows = 1200;
    options.sheetCols = 850;
    options.turnDegrees = turnDegrees;
    return options;
}

double Distance(const cv::Point2f& a, const cv::Point2f& b) { return cv::norm(a - b); }

void ExpectCornersNear(const Corners& found, const testpages::SheetOnBed& scan, double tolerancePx) {
    ASSERT_EQ(found.size(), 4u);
    const char* names[] = {"top-left", "top-right", "bottom-right", "bottom-left"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LE(Distance(found[i], scan.corners[i]), tolerancePx)
            << names[i] << " found at (" << found[i].x << ", " << found[i].y << "), true corner at ("
            << scan.corners[i].x << ", " << scan.corners[i].y << ")";
    }
}

TEST(OuterContour, UprightSheetGivesItsRectangleCornersInOrder) {
    // A portrait sheet, taller than wide: the rectangle's width must be its horizontal extent.
    // Taken the other way round the corners land (height - width) / 2 = 175 pixels off.
    testpages::SheetOnBedOptions options = SmallScan(0.0);
    options.bedLevel = 0;  // a black bed
    options.bedNoiseSigma = 0.0;
    const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(options);
    CImageAlgorithmFindOuterContour outline;
    cv::Mat image = scan.image;
    ASSERT_TRUE(outline.Excute(image));
    const Corners corners = outline.GetOuterPoints();
    // The outline runs through the first bed pixel outside the sheet: half a pixel out each way.
    ExpectCornersNear(corners, scan, 1.0);
    // Exact rectangle corners: the two top corners share y, the two left corners share x.
    EXPECT_FLOAT_EQ(corners[0].y, corners[1].y);
    EXPECT_FLOAT_EQ(corners[3].x, corners[0].x);
    EXPECT_FLOAT_EQ(corners[2].x, corners[1].x);
}

TEST(OuterContour, LandscapeUprightSheetGivesItsCorners) {
    testpages::SheetOnBedOptions options = SmallScan(0.0);
    std::swap(options.rows, options.cols);
    std::swap(options.sheetRows, options.sheetCols);
    const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(options);
    CImageAlgorithmFindOuterContour outline;
    cv::Mat image = scan.image;
    ASSERT_TRUE(outline.Excute(image));
    ExpectCornersNear(outline.GetOuterPoints(), scan, 1.0);
}

TEST(OuterContour, ColourScanGivesTheCornersOfItsGreyCopy) {
    testpages::SheetOnBedOptions options = SmallScan(1.5);
    const testpages::SheetOnBed grey = testpages::DrawSheetOnBed(options);
    options.channels = 3;
    const testpages::SheetOnBed colour = testpages::DrawSheetOnBed(options);
    CImageAlgorithmFindOuterContour fromGrey, fromColour;
    cv::Mat greyImage = grey.image, colourImage = colour.image;
    ASSERT_TRUE(fromGrey.Excute(greyImage));
    ASSERT_TRUE(fromColour.Excute(colourImage));
    EXPECT_EQ(fromGrey.GetOuterPoints(), fromColour.GetOuterPoints());
}

struct TurnedCase {
    const char* name;
    double turnDegrees;
};

class OuterContourTurned : public ::testing::TestWithParam<TurnedCase> {};

// A turned sheet: corner features of the outline pushed outward by half the corner window; the
// result is a convex quadrilateral that covers the sheet.
TEST_P(OuterContourTurned, GivesFourConvexCornersNearTheSheetCorners) {
    const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(SmallScan(GetParam().turnDegrees));
    CImageAlgorithmFindOuterContour outline;
    cv::Mat image = scan.image;
    ASSERT_TRUE(outline.Excute(image));
    Corners corners = outline.GetOuterPoints();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_TRUE(CImageAlgorithmCommon::IsConvexQuadrilateral(corners));
    // Push of 4 pixels on each axis plus the corner detector's own spread.
    ExpectCornersNear(corners, scan, 6.0);
    // Pushed outward: the quadrilateral is not smaller than the sheet.
    std::vector<cv::Point2f> truth(scan.corners.begin(), scan.corners.end());
    EXPECT_GE(cv::contourArea(corners), cv::contourArea(truth));
}

INSTANTIATE_TEST_SUITE_P(Turns, OuterContourTurned,
                         ::testing::Values(TurnedCase{"clockwise_1_5", 1.5},
                                           TurnedCase{"anticlockwise_3", -3.0},
                                           TurnedCase{"clockwise_5", 5.0}),
                         [](const ::testing::TestParamInfo<TurnedCase>& info) { return info.param.name; });

TEST(OuterContour, SheetAcrossTheWholeWidthHasNoVerticalEdge) {
    // Bed above and below only: the sheet touches the left and right borders. No closed outline,
    // and the edge search finds a top and a bottom edge but no side edge.
    cv::Mat image(1000, 1400, CV_8UC1, cv::Scalar(255));
    image.rowRange(0, 150).setTo(cv::Scalar(30));
    image.rowRange(850, 1000).setTo(cv::Scalar(30));
    OuterContourProbe outline;
    EXPECT_FALSE(outline.Excute(image));
    EXPECT_TRUE(outline.GetOuterPoints().empty());
}

TEST(OuterContour, TopEdgeOutsideTheScanCrossesTheTopBorder) {
    // The sheet's top edge lies above the scan; its left, right and bottom edges show.
    testpages::SheetOnBedOptions options = SmallScan(0.0);
    options.offset = cv::Point2f(0.0f, -250.0f);
    const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(options);
    ASSERT_LT(scan.corners[0].y, 0.0f);
    CImageAlgorithmFindOuterContour outline;
    cv::Mat image = scan.image;
    ASSERT_TRUE(outline.Excute(image));
    const Corners corners = outline.GetOuterPoints();
    ASSERT_EQ(corners.size(), 4u);
    // The top border stands in for the top edge: both top corners are on row 0, at the sides.
    EXPECT_EQ(corners[0].y, 0.0f);
    EXPECT_EQ(corners[1].y, 0.0f);
    EXPECT_NEAR(corners[0].x, scan.corners[0].x, 2.0);
    EXPECT_NEAR(corners[1].x, scan.corners[1].x, 2.0);
    EXPECT_LE(Distance(corners[2], scan.corners[2]), 2.0);
    EXPECT_LE(Distance(corners[3], scan.corners[3]), 2.0);
}

TEST(OuterContour, BlankScansFindNothing) {
    for (int level : {0, 128, 255}) {
        cv::Mat image(600, 400, CV_8UC1, cv::Scalar(level));
        OuterContourProbe outline;
        EXPECT_FALSE(outline.Excute(image)) << "level " << level;
        EXPECT_TRUE(outline.GetOuterPoints().empty()) << "level " << level;
    }
}

// Regression: on scans under about 170 pixels on the long side the corner window truncates to 0
// and the corner detector raised an error out of Excute. Such scans now skip the corner features.
TEST(OuterContour, TinyTurnedScanDoesNotRaise) {
    for (double turn : {0.0, 2.0, -4.0}) {
        testpages::SheetOnBedOptions options;
        options.rows = 160;
        options.cols = 120;
        options.sheetRows = 130;
        options.sheetCols = 90;
        options.turnDegrees = turn;
        options.bedNoiseSigma = 0.0;
        const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(options);
        CImageAlgorithmFindOuterContour outline;
        cv::Mat image = scan.image;
        EXPECT_NO_THROW(outline.Excute(image)) << "turn " << turn;
    }
}

TEST(OuterContour, RunOnAnObjectHoldingCornersKeepsThemWhenNothingReplacesThem) {
    // The list is appended to or replaced, never cleared: a blank page after a found sheet still
    // answers with the sheet's corners.
    const testpages::SheetOnBed scan = testpages::DrawSheetOnBed(SmallScan(1.5));
    OuterContourProbe outline;
    cv::Mat image = scan.image;
    ASSERT_TRUE(outline.Excute(image));
    const Corners first = outline.GetOuterPoints();
    cv::Mat blank(600, 400, CV_8UC1, cv::Scalar(255));
    EXPECT_TRUE(outline.Excute(blank));
    EXPECT_EQ(outline.GetOuterPoints(), first);
}

}  // namespace

// A two-channel page made the grey conversion raise out of Excute (found by fuzzing).
TEST(PageGeometryInput, TwoChannelPagesAnswerFalse) {
    cv::Mat page(400, 300, CV_8UC2, cv::Scalar(200, 10));
    CImageAlgorithmFindOuterContour outline;
    EXPECT_FALSE(outline.Excute(page));
    EXPECT_TRUE(outline.GetOuterPoints().empty());
    CImageAlgorithmFindAutoCutLine cut;
    EXPECT_FALSE(cut.Excute(page));
}
