// Black scanner border search on generated pages, and its component tests on small masks.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

// The protected steps and members of the border search, opened for the tests.
struct BorderView : CImageAlgorithmRemoveBlackBorder {
    using CImageAlgorithmRemoveBlackBorder::AnalyseObliqueLine;
    using CImageAlgorithmRemoveBlackBorder::AnalyseOuterBorder;
    using CImageAlgorithmRemoveBlackBorder::borderRegions;
    using CImageAlgorithmRemoveBlackBorder::ComputeReduceVal;
    using CImageAlgorithmRemoveBlackBorder::contentBottom;
    using CImageAlgorithmRemoveBlackBorder::contentLeft;
    using CImageAlgorithmRemoveBlackBorder::contentRight;
    using CImageAlgorithmRemoveBlackBorder::contentTop;
    using CImageAlgorithmRemoveBlackBorder::darkLimit;
    using CImageAlgorithmRemoveBlackBorder::IsBreakTableBox;
    using CImageAlgorithmRemoveBlackBorder::IsProbableInPageNumRegion;
    using CImageAlgorithmRemoveBlackBorder::IsProbablyBendingBorder;
    using CImageAlgorithmRemoveBlackBorder::largeDarkLimit;
    using CImageAlgorithmRemoveBlackBorder::maskDistance;
    using CImageAlgorithmRemoveBlackBorder::mediumSize;
    using CImageAlgorithmRemoveBlackBorder::pageNumRegions;
    using CImageAlgorithmRemoveBlackBorder::pageNumSize;
    using CImageAlgorithmRemoveBlackBorder::scale;
    using CImageAlgorithmRemoveBlackBorder::SeperateRegion;
    using CImageAlgorithmRemoveBlackBorder::smallSize;
    using CImageAlgorithmRemoveBlackBorder::thinSize;
};

const cv::Scalar kInk = cv::Scalar::all(0);

const cv::Mat& TextPage() {
    static const cv::Mat page = testpages::DrawTextPage();
    return page;
}

cv::Mat BlankPage(int rows = testpages::kA4Rows, int cols = testpages::kA4Cols) {
    return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(255));
}

// Share of the pixels of area (0/255) that the rectangles cover.
double CoveredShare(const cv::Mat& area, const std::vector<cv::Rect>& rects) {
    cv::Mat covered(area.size(), CV_8UC1, cv::Scalar(0));
    for (const cv::Rect& r : rects) covered(r & cv::Rect(0, 0, area.cols, area.rows)).setTo(255);
    const int total = cv::countNonZero(area);
    return total == 0 ? 0.0 : static_cast<double>(cv::countNonZero(area & covered)) / total;
}

TEST(BlackBorderPage, BlankPageGivesTrueAndNoRegion) {
    BorderView border;
    cv::Mat page = BlankPage();
    EXPECT_TRUE(border.Excute(page));
    EXPECT_TRUE(border.GetBlackBorderRegions().empty());
}

TEST(BlackBorderPage, CleanTextPageGivesNoRegion) {
    for (int channels : {1, 3}) {
        testpages::TextPageOptions options;
        options.channels = channels;
        cv::Mat page = testpages::DrawTextPage(options);
        BorderView border;
        EXPECT_TRUE(border.Excute(page));
        EXPECT_TRUE(border.GetBlackBorderRegions().empty()) << channels << " channels";
    }
}

// Pages without a grey level of their own are refused before anything is measured.
TEST(BlackBorderPage, RefusesOtherChannelCountsAndDepths) {
    const std::vector<cv::Mat> pages{cv::Mat(400, 300, CV_8UC4, cv::Scalar::all(255)),
                                     cv::Mat(400, 300, CV_8UC2, cv::Scalar::all(255)),
                                     cv::Mat(400, 300, CV_16UC1, cv::Scalar::all(65535)),
                                     cv::Mat(400, 300, CV_32FC1, cv::Scalar::all(1.0))};
    for (cv::Mat page : pages) {
        BorderView border;
        border.borderRegions.push_back(cv::Rect(1, 2, 3, 4));
        EXPECT_FALSE(border.Excute(page)) << "type " << page.type();
        EXPECT_EQ(border.GetBlackBorderRegions(), std::vector<cv::Rect>{cv::Rect(1, 2, 3, 4)});
        EXPECT_TRUE(border.pageNumRegions.empty());
    }
}

TEST(BlackBorderPage, TooSmallForContentBoxFails) {
    BorderView border;
    cv::Mat page = BlankPage(5, 5);  // content box (0, 0)-(4, 4): no margin band, but an area
    EXPECT_TRUE(border.Excute(page));
    BorderView tiny;
    cv::Mat line = BlankPage(1, 1);
    EXPECT_FALSE(tiny.Excute(line));  // (int)(1 x 0.92) = 0: no content box
    EXPECT_TRUE(tiny.GetBlackBorderRegions().empty());
}

// A solid band along the left edge, 5% of the width, from 20% to 80% of the height: one
// rectangle, its box in the dilated Otsu mask (2 pixels wider, a pixel higher at each end).
TEST(BlackBorderPage, SolidBandAlongLeftEdgeIsOneRegion) {
    cv::Mat page = TextPage().clone();
    const int rows = page.rows;
    const cv::Rect band(0, rows / 5, page.cols / 20, rows * 3 / 5);
    cv::rectangle(page, band, kInk, cv::FILLED);
    BorderView border;
    ASSERT_TRUE(border.Excute(page));
    EXPECT_EQ(border.GetBlackBorderRegions(),
              std::vector<cv::Rect>{cv::Rect(band.x, band.y - 1, band.width + 2, band.height + 2)});
}

// Running the full height the band touches two corners: a bent border, cut into pieces along
// its diagonals; the pieces cover the band and stay beside it.
TEST(BlackBorderPage, FullHeightBandIsCutIntoPieces) {
    cv::Mat page = TextPage().clone();
    const cv::Rect band(0, 0, page.cols / 20, page.rows);
    cv::rectangle(page, band, kInk, cv::FILLED);
    BorderView border;
    ASSERT_TRUE(border.Excute(page));
    const std::vector<cv::Rect> regions = border.GetBlackBorderRegions();
    EXPECT_GE(regions.size(), 4u);
    cv::Mat area(page.size(), CV_8UC1, cv::Scalar(0));
    area(band).setTo(255);
    EXPECT_GT(CoveredShare(area, regions), 0.99);
    for (const cv::Rect& r : regions) EXPECT_LE(r.x + r.width, band.width + 8) << r;
}

// A 5 x 5 speck in the margin band: its near-dark box, the speck (grown a pixel by the blur) and
// the mask distance on each side.
TEST(BlackBorderPage, SpeckInMarginGivesItsNearDarkBox) {
    cv::Mat page = TextPage().clone();
    cv::rectangle(page, cv::Rect(100, 1500, 5, 5), kInk, cv::FILLED);
    BorderView border;
    ASSERT_TRUE(border.Excute(page));
    const int grow = 1 + border.maskDistance - 1;
    EXPECT_EQ(border.GetBlackBorderRegions(),
              std::vector<cv::Rect>{cv::Rect(100 - grow, 1500 - grow, 5 + 2 * grow, 5 + 2 * grow)});
}

// Components in the top band above the content columns are judged by shape: a long thin stroke
// is border, a squarish blot is not. A slanted line 80 px high is not either: its vertical
// neighbourhood window (two heights above and below) reaches the black content box. A shorter
// slanted line with a 1 : 4 box is neither elongated nor a stroke filling only its rows.
TEST(BlackBorderPage, TopBandComponentsByShape) {
    struct Case {
        std::string name;
        cv::Point from;
        cv::Point to;
        int thickness;
        bool border;
    };
    const std::vector<Case> cases{
        {"lying stroke 200 x 6", cv::Point(1000, 150), cv::Point(1200, 150), 6, true},
        {"squarish blot 40 x 40", cv::Point(1000, 150), cv::Point(1040, 150), 40, false},
        {"long slanted line", cv::Point(1000, 120), cv::Point(1500, 180), 4, false},
        {"short slanted line", cv::Point(1000, 120), cv::Point(1300, 180), 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = BlankPage();
        cv::line(page, c.from, c.to, kInk, c.thickness, cv::LINE_8);
        BorderView border;
        ASSERT_TRUE(border.Excute(page));
        const std::vector<cv::Rect> regions = border.GetBlackBorderRegions();
        ASSERT_EQ(regions.size(), c.border ? 1u : 0u);
        if (c.border) {
            EXPECT_TRUE(regions[0].contains(c.from) && regions[0].contains(c.to)) << regions[0];
        }
    }
}

// A second run on one object: the large-border pass labels before it paints the known regions
// white, so its band is reported again; the margin pass sees the speck painted out and does not.
TEST(BlackBorderPage, SecondRunRepeatsLargeBorderOnly) {
    cv::Mat page = TextPage().clone();
    cv::rectangle(page, cv::Rect(0, 700, 124, 2100), kInk, cv::FILLED);
    cv::rectangle(page, cv::Rect(2400, 1500, 5, 5), kInk, cv::FILLED);
    BorderView border;
    ASSERT_TRUE(border.Excute(page));
    const std::vector<cv::Rect> first = border.GetBlackBorderRegions();
    ASSERT_EQ(first.size(), 2u);
    const int distance = border.maskDistance;
    ASSERT_TRUE(border.Excute(page));
    EXPECT_EQ(border.maskDistance, distance);
    EXPECT_EQ(border.GetBlackBorderRegions(), (std::vector<cv::Rect>{first[0], first[1], first[0]}));
    EXPECT_EQ(border.pageNumRegions.size(), 4u);
}

// The regions of a first, larger page reach outside a second, smaller one: they are clipped to
// the page before they are painted white (unclipped they would address pixels outside it).
TEST(BlackBorderPage, SecondRunOnSmallerPageClipsEarlierRegions) {
    cv::Mat large = TextPage().clone();
    cv::rectangle(large, cv::Rect(2380, 700, 99, 2100), kInk, cv::FILLED);
    BorderView border;
    ASSERT_TRUE(border.Excute(large));
    ASSERT_EQ(border.GetBlackBorderRegions().size(), 1u);
    cv::Mat small = BlankPage(1754, 1240);
    ASSERT_TRUE(border.Excute(small));
    EXPECT_EQ(border.GetBlackBorderRegions().size(), 1u);
}

TEST(BlackBorderPage, ScaledMembersFollowPageSize) {
    struct Case {
        int rows;
        int cols;
        float scale;
        int darkLimit, largeDarkLimit, mediumSize, smallSize, thinSize, pageNumSize, maskDistance;
    };
    const std::vector<Case> cases{
        {3508, 2479, 1.0f, 200, 2000, 50, 30, 10, 35, 8},
        {1754, 1240, 0.5f, 100, 1000, 25, 15, 5, 18, 4},  // 17.5 rounds away from zero
        {2479, 3508, 1.0f, 200, 2000, 50, 30, 10, 35, 8},
        {400, 300, 400.0f / 3508.0f, 23, 228, 6, 3, 1, 4, 2},  // mask distance floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
        BorderView border;
        cv::Mat page = BlankPage(c.rows, c.cols);
        ASSERT_TRUE(border.Excute(page));
        EXPECT_FLOAT_EQ(border.scale, c.scale);
        EXPECT_EQ(border.darkLimit, c.darkLimit);
        EXPECT_EQ(border.largeDarkLimit, c.largeDarkLimit);
        EXPECT_EQ(border.mediumSize, c.mediumSize);
        EXPECT_EQ(border.smallSize, c.smallSize);
        EXPECT_EQ(border.thinSize, c.thinSize);
        EXPECT_EQ(border.pageNumSize, c.pageNumSize);
        EXPECT_EQ(border.maskDistance, c.maskDistance);
    }
}

TEST(BlackBorderPage, ContentBoxAndPageNumberBoxes) {
    BorderView border;
    cv::Mat page = BlankPage();
    ASSERT_TRUE(border.Excute(page));
    EXPECT_EQ(border.contentLeft, 198);    // (int)(2479 x 0.08)
    EXPECT_EQ(border.contentRight, 2280);  // (int)(0.92 x 2479)
    EXPECT_EQ(border.contentTop, 280);
    EXPECT_EQ(border.contentBottom, 3227);
    EXPECT_EQ(border.pageNumRegions,
              (std::vector<cv::Rect>{cv::Rect(0, 3227, 743, 279), cv::Rect(1735, 3227, 743, 280)}));
}

// Bands on one, two and three sides of a text page: the regions cover the bands.
TEST(BlackBorderPage, BandsOnOneTwoAndThreeSidesAreCovered) {
    struct Case {
        std::string name;
        int left, top, right, bottom;
    };
    const std::vector<Case> cases{
        {"left", 60, 0, 0, 0},
        {"top", 0, 80, 0, 0},
        {"bottom", 0, 0, 0, 90},
        {"left and top", 60, 80, 0, 0},
        {"left and right", 60, 0, 70, 0},
        {"three sides", 60, 80, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = TextPage().clone();
        cv::Mat bands(page.size(), CV_8UC1, cv::Scalar(0));
        for (const cv::Rect& band : testpages::AddBlackBorder(page, c.left, c.top, c.right, c.bottom)) {
            bands(band).setTo(255);
        }
        BorderView border;
        ASSERT_TRUE(border.Excute(page));
        EXPECT_GT(CoveredShare(bands, border.GetBlackBorderRegions()), 0.999);
        // Nothing reaches into the text block.
        cv::Mat text(page.size(), CV_8UC1, cv::Scalar(0));
        text(cv::Rect(250, 300, page.cols - 500, page.rows - 600)).setTo(255);
        EXPECT_EQ(CoveredShare(text, border.GetBlackBorderRegions()), 0.0);
    }
}

// A frame on all four sides is one component; once it covers more than a tenth of the page the
// large-border pass takes it for page content and the margin pass skips it for its size.
TEST(BlackBorderPage, FourSidedFrameIsFoundOnlyUnderATenthOfThePage) {
    for (int width : {60, 80}) {
        SCOPED_TRACE(width);
        cv::Mat page = TextPage().clone();
        cv::Mat bands(page.size(), CV_8UC1, cv::Scalar(0));
        for (const cv::Rect& band : testpages::AddBlackBorder(page, width, width, width, width)) {
            bands(band).setTo(255);
        }
        BorderView border;
        ASSERT_TRUE(border.Excute(page));
        EXPECT_EQ(CoveredShare(bands, border.GetBlackBorderRegions()), width == 60 ? 1.0 : 0.0);
    }
}

// --- Component tests on small synthetic inputs.

TEST(BlackBorderTests, ComputeReduceValCountsLinesWithTwoPixels) {
    BorderView border;
    float rowFill = -1.0f;
    float columnFill = -1.0f;
    cv::Mat line(1, 40, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(border.ComputeReduceVal(line, 1, 40, rowFill, columnFill));
    EXPECT_EQ(rowFill, 1.0f);
    EXPECT_EQ(columnFill, 0.0f);

    cv::Mat box(10, 4, CV_8UC1, cv::Scalar(0));
    box.row(2).setTo(255);      // 4 pixels: counts
    box.at<uchar>(5, 0) = 255;  // one pixel: does not
    box.col(3).setTo(255);      // every row gets a second pixel except row 2 already full
    ASSERT_TRUE(border.ComputeReduceVal(box, 10, 4, rowFill, columnFill));
    EXPECT_FLOAT_EQ(rowFill, 0.2f);     // rows 2 and 5
    EXPECT_FLOAT_EQ(columnFill, 0.5f);  // columns 0 (rows 2, 5) and 3

    EXPECT_FALSE(border.ComputeReduceVal(cv::Mat(), 1, 40, rowFill, columnFill));
    EXPECT_FALSE(border.ComputeReduceVal(line, 0, 40, rowFill, columnFill));
}

// Margin rules by position with a fixed content box on a 3508 x 2479 page: the right side is
// recorded whatever the dark count, the left side only when light.
TEST(BlackBorderTests, AnalyseOuterBorderRules) {
    struct Case {
        std::string name;
        cv::Rect R;
        double darkCount;
        bool settled;
        bool recorded;
    };
    const std::vector<Case> cases{
        {"20 px from the right, dark", cv::Rect(2379, 1000, 80, 40), 500, true, true},
        {"20 px from the right, light", cv::Rect(2379, 1000, 80, 40), 50, true, true},
        {"20 px from the left, dark", cv::Rect(20, 1000, 80, 40), 500, false, false},
        {"20 px from the left, light", cv::Rect(20, 1000, 80, 40), 50, true, true},
        {"touching the left", cv::Rect(3, 1000, 80, 40), 500, true, true},
        {"tall strip in the margin", cv::Rect(60, 100, 40, 3000), 5000, true, false},
        {"over the content columns", cv::Rect(1000, 1000, 80, 40), 50, false, false},
        {"wide band above the content", cv::Rect(100, 50, 1300, 20), 5000, true, false},
        {"at the top edge", cv::Rect(1000, 3, 80, 40), 5000, true, true},
        {"near the bottom, light", cv::Rect(1000, 3460, 80, 25), 50, true, true},
        {"near the bottom, dark", cv::Rect(1000, 3460, 80, 25), 500, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BorderView border;
        border.contentLeft = 198;
        border.contentRight = 2280;
        border.contentTop = 280;
        border.contentBottom = 3227;
        EXPECT_EQ(border.AnalyseOuterBorder(c.R, 2479, 3508, c.darkCount, border.darkLimit), c.settled);
        EXPECT_EQ(border.borderRegions.size(), c.recorded ? 1u : 0u);
    }
}

TEST(BlackBorderTests, PageNumberBoxHoldsOnlyStrictlyInsideBoxes) {
    BorderView border;
    EXPECT_FALSE(border.IsProbableInPageNumRegion(cv::Rect(10, 10, 5, 5)));
    border.pageNumRegions = {cv::Rect(0, 0, 0, 0), cv::Rect(100, 100, 50, 50)};
    EXPECT_TRUE(border.IsProbableInPageNumRegion(cv::Rect(100, 100, 49, 49)));
    EXPECT_FALSE(border.IsProbableInPageNumRegion(cv::Rect(100, 100, 50, 49)));  // right edge on the box's
    EXPECT_FALSE(border.IsProbableInPageNumRegion(cv::Rect(99, 110, 10, 10)));
}

TEST(BlackBorderTests, BendingBorderCornerRuleHoldsWhateverTheShape) {
    BorderView border;
    cv::Mat mask(400, 300, CV_8UC1, cv::Scalar(0));
    // A small square in the bottom-right corner: the corner rule alone decides.
    EXPECT_TRUE(border.IsProbablyBendingBorder(mask, cv::Rect(280, 380, 20, 20), 400, 10, 30));
    // The same square one pixel away from both edges is not.
    EXPECT_FALSE(border.IsProbablyBendingBorder(mask, cv::Rect(279, 379, 20, 20), 400, 10, 30));
    // Near the top, spanning the width sparsely.
    EXPECT_TRUE(border.IsProbablyBendingBorder(mask, cv::Rect(15, 20, 280, 50), 1000, 10, 30));
}

TEST(BlackBorderTests, BreakTableBoxNeedsStripsOfPositiveSize) {
    BorderView border;
    cv::Mat labels(100, 100, CV_32SC1, cv::Scalar(0));
    labels(cv::Rect(10, 10, 4, 40)).setTo(1);
    cv::Mat component(40, 4, CV_8UC1, cv::Scalar(255));
    // round(0.1 x 4) = 0: the left and right strips have no width.
    EXPECT_FALSE(border.IsBreakTableBox(component, labels, cv::Rect(10, 10, 4, 40), 24));
}

// Three sides of a frame whose fourth side is another component (a table outline broken in
// two): its strips hold ink of the other piece, so it is a broken table box.
TEST(BlackBorderTests, BreakTableBoxFindsFrameSharedWithAnotherPiece) {
    BorderView border;
    const cv::Rect R(100, 100, 200, 200);
    cv::Mat labels(400, 400, CV_32SC1, cv::Scalar(0));
    cv::rectangle(labels, cv::Rect(100, 100, 200, 3), cv::Scalar(1), cv::FILLED);  // top
    cv::rectangle(labels, cv::Rect(100, 100, 3, 200), cv::Scalar(1), cv::FILLED);  // left
    cv::rectangle(labels, cv::Rect(100, 297, 200, 3), cv::Scalar(1), cv::FILLED);  // bottom
    cv::Mat own;
    cv::compare(labels(R), 1, own, cv::CMP_EQ);
    // Alone, its three sides are all of the ink in its strips.
    EXPECT_FALSE(border.IsBreakTableBox(own, labels, R, 1));
    cv::rectangle(labels, cv::Rect(296, 104, 3, 190), cv::Scalar(2), cv::FILLED);  // right, apart
    EXPECT_TRUE(border.IsBreakTableBox(own, labels, R, 1));
}

TEST(BlackBorderTests, ObliqueLineNeedsTiltAndElongation) {
    struct Case {
        std::string name;
        cv::Point from;
        cv::Point to;
        int thickness;
        bool oblique;
    };
    const std::vector<Case> cases{
        {"slanted thin line", cv::Point(10, 10), cv::Point(190, 60), 3, true},
        {"horizontal line", cv::Point(10, 50), cv::Point(190, 50), 3, false},
        {"vertical line", cv::Point(100, 10), cv::Point(100, 190), 3, false},
        {"slanted thick short bar", cv::Point(60, 60), cv::Point(110, 100), 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BorderView border;
        cv::Mat mask(200, 200, CV_8UC1, cv::Scalar(0));
        cv::line(mask, c.from, c.to, cv::Scalar(255), c.thickness);
        EXPECT_EQ(border.AnalyseObliqueLine(mask, cv::Rect(0, 0, 200, 200)), c.oblique);
    }
    // Two contours: no single line.
    BorderView border;
    cv::Mat two(200, 200, CV_8UC1, cv::Scalar(0));
    cv::line(two, cv::Point(10, 10), cv::Point(190, 60), cv::Scalar(255), 3);
    cv::circle(two, cv::Point(50, 150), 5, cv::Scalar(255), cv::FILLED);
    EXPECT_FALSE(border.AnalyseObliqueLine(two, cv::Rect(0, 0, 200, 200)));
}

// A sparse elongated component is cut between its dense and sparse rows; a compact one along
// both diagonals; a thin one not at all.
TEST(BlackBorderTests, SeperateRegionCuts) {
    BorderView border;
    cv::Mat labels(1000, 200, CV_32SC1, cv::Scalar(0));
    // 20 x 900, dense rows 300..399 only: a sparse elongated shadow.
    labels(cv::Rect(10, 50, 2, 900)).setTo(3);
    labels(cv::Rect(10, 350, 20, 100)).setTo(3);
    const cv::Rect R(10, 50, 20, 900);
    const int A = 2 * 900 + 18 * 100;
    cv::Mat cut = border.SeperateRegion(labels, 3, R, A);
    ASSERT_EQ(cut.size(), R.size());
    // Rows 299 and 399 (box coordinates) are cut: the changes from sparse to dense and back.
    EXPECT_EQ(cv::countNonZero(cut.row(299)), 0);
    EXPECT_EQ(cv::countNonZero(cut.row(399)), 0);
    EXPECT_EQ(cv::countNonZero(cut), A - 2 - 20);  // a sparse row of 2 pixels and a dense one of 20

    cv::Mat square(100, 100, CV_32SC1, cv::Scalar(0));
    square(cv::Rect(20, 20, 50, 50)).setTo(1);
    cv::Mat diagonals = border.SeperateRegion(square, 1, cv::Rect(20, 20, 50, 50), 2500);
    EXPECT_EQ(diagonals.at<uchar>(0, 0), 0);
    EXPECT_EQ(diagonals.at<uchar>(25, 25), 0);
    EXPECT_EQ(diagonals.at<uchar>(49, 0), 0);
    EXPECT_EQ(diagonals.at<uchar>(10, 25), 255);

    cv::Mat thin = border.SeperateRegion(square, 1, cv::Rect(20, 20, 5, 50), 250);  // narrower than 10
    EXPECT_EQ(cv::countNonZero(thin), 250);
    EXPECT_TRUE(border.SeperateRegion(square, 1, cv::Rect(20, 20, 50, 50), 0).empty());
}

}  // namespace
