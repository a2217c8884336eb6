// Margin mark search on generated pages, and its location, shape and pairing steps.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

// The protected steps and members of the mark search, opened for the tests.
struct MarkView : CImageAlgorithmRemoveMark {
    using CImageAlgorithmRemoveMark::AtRightLocation;
    using CImageAlgorithmRemoveMark::ComputeHWScale;
    using CImageAlgorithmRemoveMark::ComputeReduceVal;
    using CImageAlgorithmRemoveMark::contentBottom;
    using CImageAlgorithmRemoveMark::contentLeft;
    using CImageAlgorithmRemoveMark::contentRight;
    using CImageAlgorithmRemoveMark::contentTop;
    using CImageAlgorithmRemoveMark::markRegions;
    using CImageAlgorithmRemoveMark::maskDistance;
    using CImageAlgorithmRemoveMark::MergeOppisiteMarks;
    using CImageAlgorithmRemoveMark::rate;
};

const cv::Scalar kInk = cv::Scalar::all(0);
const cv::Scalar kGreyInk = cv::Scalar::all(200);  // dark, but the blur does not grow it

const cv::Mat& BlankA4() {
    static const cv::Mat page(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255));
    return page;
}

// A filled rotated rectangle (a stroke) of the given length and thickness about centre.
void DrawStroke(cv::Mat& page, cv::Point2f centre, float length, float thickness, float degrees,
                const cv::Scalar& ink = kInk) {
    cv::Point2f corners[4];
    cv::RotatedRect(centre, cv::Size2f(length, thickness), degrees).points(corners);
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& p : corners) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(page, polygon, ink);
}

std::vector<cv::Rect> FindMarks(cv::Mat page) {
    MarkView mark;
    EXPECT_TRUE(mark.Excute(page));
    return mark.GetMarkRegions();
}

TEST(MarkPage, BlankAndCleanTextPagesGiveNoMark) {
    cv::Mat blank = BlankA4().clone();
    EXPECT_TRUE(FindMarks(blank).empty());
    cv::Mat text = testpages::DrawTextPage();
    EXPECT_TRUE(FindMarks(text).empty());
}

TEST(MarkPage, RefusesOtherChannelCountsAndDepthsUnchanged) {
    const std::vector<cv::Mat> pages{cv::Mat(400, 300, CV_8UC4, cv::Scalar::all(255)),
                                     cv::Mat(400, 300, CV_16UC1, cv::Scalar::all(65535))};
    for (cv::Mat page : pages) {
        MarkView mark;
        mark.markRegions.push_back(cv::Rect(1, 2, 3, 4));
        EXPECT_FALSE(mark.Excute(page)) << "type " << page.type();
        EXPECT_EQ(mark.rate, 1.0f);
        EXPECT_EQ(mark.GetMarkRegions(), std::vector<cv::Rect>{cv::Rect(1, 2, 3, 4)});
    }
}

TEST(MarkPage, PageWithoutContentBoxFails) {
    MarkView mark;
    cv::Mat tiny(1, 1, CV_8UC1, cv::Scalar(255));
    EXPECT_FALSE(mark.Excute(tiny));
}

// Single strokes in the left margin. The near-dark box of a stroke L x t (black ink) is
// (L + 16) x (t + 16) on an A4 page: the blur adds a pixel, the mask 7 more on each side. Its
// rotated rectangle gives q = 106 / 22 = 4.8 for a 90-pixel stroke: lying it passes q > 4.5,
// standing (q = 0.21) it misses q < 0.2 and is dropped.
TEST(MarkPage, LoneStrokesByShape) {
    struct Case {
        std::string name;
        cv::Rect stroke;
        cv::Scalar ink;
        bool reported;
    };
    const std::vector<Case> cases{
        {"lying 100 x 6", cv::Rect(80, 1500, 100, 6), kInk, true},
        {"standing 6 x 100", cv::Rect(120, 1500, 6, 100), kInk, true},
        {"lying 90 x 6", cv::Rect(80, 1500, 90, 6), kInk, true},
        {"standing 6 x 90", cv::Rect(120, 1500, 6, 90), kInk, false},
        {"square 30 x 30", cv::Rect(100, 1500, 30, 30), kInk, false},
        // grey ink keeps its pixel count through the blur (less the four corners)
        {"146 dark pixels", cv::Rect(80, 1500, 75, 2), kGreyInk, false},
        {"236 dark pixels", cv::Rect(80, 1500, 120, 2), kGreyInk, true},
        {"above maxDark", cv::Rect(60, 1500, 150, 25), kInk, false},
        {"inside the content box", cv::Rect(1000, 1500, 100, 6), kInk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = BlankA4().clone();
        cv::rectangle(page, c.stroke, c.ink, cv::FILLED);
        const std::vector<cv::Rect> marks = FindMarks(page);
        if (c.reported) {
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_TRUE((marks[0] & c.stroke) == c.stroke) << marks[0];
        } else {
            EXPECT_TRUE(marks.empty()) << marks.size();
        }
    }
}

// Two parallel strokes 6 pixels thick with a gap of 20 pixels between them (their near-dark
// masks stay apart): along the axes each fails the neighbour test (it holds only half of the dark
// pixels around it) and both are lost; tilted by 30 degrees they need no neighbour test and both
// are reported.
TEST(MarkPage, TiltedStrokesNeedNoNeighbourTest) {
    for (float degrees : {0.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        cv::Mat page = BlankA4().clone();
        const cv::Point2f offset(-26.0f * std::sin(degrees * static_cast<float>(CV_PI) / 180.0f),
                                 26.0f * std::cos(degrees * static_cast<float>(CV_PI) / 180.0f));
        DrawStroke(page, cv::Point2f(130, 1500), 120, 6, degrees);
        DrawStroke(page, cv::Point2f(130, 1500) + offset, 120, 6, degrees);
        EXPECT_EQ(FindMarks(page).size(), degrees == 0.0f ? 0u : 2u);
    }
}

// The shape is read from the mark's own outline. A speck lying inside the box of a slanted stroke
// is traced first among the contours of the box; read from it the stroke looked square and was
// dropped.
TEST(MarkPage, ShapeComesFromTheComponentNotAFragmentInItsBox) {
    cv::Mat page = BlankA4().clone();
    cv::line(page, cv::Point(60, 1500), cv::Point(200, 1580), kInk, 6);
    cv::rectangle(page, cv::Rect(62, 1570, 4, 4), kInk, cv::FILLED);
    const std::vector<cv::Rect> marks = FindMarks(page);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0].contains(cv::Point(60, 1500)) && marks[0].contains(cv::Point(200, 1580)))
        << marks[0];
}

TEST(MarkPage, ColourPageGivesTheMarksOfItsGreyPage) {
    cv::Mat grey = BlankA4().clone();
    cv::rectangle(grey, cv::Rect(80, 1500, 100, 6), kInk, cv::FILLED);
    cv::line(grey, cv::Point(2300, 700), cv::Point(2420, 780), kInk, 5);
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    const std::vector<cv::Rect> fromGrey = FindMarks(grey);
    EXPECT_EQ(fromGrey.size(), 2u);
    EXPECT_EQ(FindMarks(colour), fromGrey);
}

// No NaN shape from a single pixel: its rectangle has no width.
TEST(MarkSteps, ComputeHWScaleOfDegenerateMasks) {
    MarkView mark;
    float angle = 7.0f;
    cv::Mat dot(5, 5, CV_8UC1, cv::Scalar(0));
    dot.at<uchar>(2, 2) = 255;
    EXPECT_EQ(mark.ComputeHWScale(dot, cv::Rect(0, 0, 5, 5), angle), 0.0f);
    cv::Mat empty(5, 5, CV_8UC1, cv::Scalar(0));
    EXPECT_EQ(mark.ComputeHWScale(empty, cv::Rect(0, 0, 5, 5), angle), 0.0f);
    EXPECT_EQ(angle, 0.0f);
}

// Axis-parallel boxes read in the [-90, 0) convention: the width runs along the vertical edge.
TEST(MarkSteps, ComputeHWScaleOfBoxes) {
    MarkView mark;
    float angle = 0.0f;
    cv::Mat lying(40, 100, CV_8UC1, cv::Scalar(0));
    lying(cv::Rect(10, 10, 81, 21)).setTo(255);
    EXPECT_NEAR(mark.ComputeHWScale(lying, cv::Rect(0, 0, 100, 40), angle), 80.0f / 20.0f, 1e-4);
    EXPECT_EQ(angle, 0.0f);
    cv::Mat standing = lying.t();
    EXPECT_NEAR(mark.ComputeHWScale(standing, cv::Rect(0, 0, 40, 100), angle), 20.0f / 80.0f, 1e-4);
    EXPECT_EQ(angle, 0.0f);
}

// Location rule on an A4 page with the content box of a run: bands along a whole edge and boxes
// touching an edge beside the content box are no marks, at the bottom as at the top.
TEST(MarkSteps, AtRightLocationRules) {
    struct Case {
        std::string name;
        cv::Rect R;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"in the left margin", cv::Rect(50, 1500, 100, 20), true},
        {"touching the bottom edge between the content columns", cv::Rect(1000, 3400, 100, 108), false},
        {"touching the top edge between the content columns", cv::Rect(1000, 0, 100, 100), false},
        {"in the bottom margin, off the edge", cv::Rect(1000, 3400, 100, 100), true},
        {"touching the bottom edge left of the content columns", cv::Rect(100, 3400, 100, 108), true},
        {"touching the left edge beside the content rows", cv::Rect(0, 1500, 100, 20), false},
        {"touching the right edge beside the content rows", cv::Rect(2379, 1500, 100, 20), false},
        {"band wider than half the page in the top margin", cv::Rect(100, 50, 1300, 20), false},
        {"band wider than half the page but low", cv::Rect(100, 50, 1300, 15), true},
        {"strip taller than 80% in the left margin", cv::Rect(50, 200, 40, 2900), false},
        {"no width", cv::Rect(50, 1500, 0, 20), false},
    };
    MarkView mark;
    mark.contentLeft = 247;
    mark.contentRight = 2231;
    mark.contentTop = 350;
    mark.contentBottom = 3157;
    for (const Case& c : cases) {
        EXPECT_EQ(mark.AtRightLocation(c.R, cv::Size(2479, 3508)), c.accepted) << c.name;
    }
    EXPECT_FALSE(mark.AtRightLocation(cv::Rect(50, 1500, 100, 20), cv::Size(0, 3508)));
}

TEST(MarkSteps, PairedCandidatesMergeIntoOneBox) {
    struct Case {
        std::string name;
        std::vector<cv::Rect> candidates;
        std::vector<cv::Rect> marks;
    };
    const std::vector<Case> cases{
        {"side by side, gap 10",
         {cv::Rect(100, 100, 20, 60), cv::Rect(130, 105, 20, 60)},
         {cv::Rect(100, 100, 50, 65)}},
        {"side by side, gap 11", {cv::Rect(100, 100, 20, 60), cv::Rect(131, 100, 20, 60)}, {}},
        {"side by side, tops 11 apart", {cv::Rect(100, 100, 20, 60), cv::Rect(125, 111, 20, 60)}, {}},
        {"one above the other",
         {cv::Rect(100, 100, 60, 20), cv::Rect(108, 128, 60, 20)},
         {cv::Rect(100, 100, 68, 48)}},
        {"lone candidate", {cv::Rect(100, 100, 20, 60)}, {}},
        {"first partner wins, third left alone",
         {cv::Rect(100, 100, 20, 60), cv::Rect(125, 100, 20, 60), cv::Rect(75, 100, 20, 60)},
         {cv::Rect(100, 100, 45, 60)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkView mark;
        mark.MergeOppisiteMarks(c.candidates, 10);
        EXPECT_EQ(mark.GetMarkRegions(), c.marks);
    }
}

TEST(MarkSteps, ComputeReduceValIsTheBorderSearchMeasure) {
    MarkView mark;
    float rowFill = -1.0f;
    float columnFill = -1.0f;
    cv::Mat line(1, 40, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(mark.ComputeReduceVal(line, 1, 40, rowFill, columnFill));
    EXPECT_EQ(rowFill, 1.0f);
    EXPECT_EQ(columnFill, 0.0f);
}

}  // namespace
