// Results the frame of the algorithm classes hands out itself: the cut line's midpoint, the
// layout getters, table records, the page-size limits of mark removal, the analysis drawing.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"
#include "TestPages.h"

namespace {

// The centre is the float mean of the two endpoints. For example, (-3, 7, 0, -2) gives (-1.5,
// 2.5); the half values show that the division is not integer division.
TEST(FrameAutoCutLine, CenterPointIsMidpointOfCutLine) {
    struct Case {
        cv::Vec4i line;
        cv::Point2f centre;
    };
    const std::vector<Case> cases{
        {cv::Vec4i(0, 0, 3, 5), cv::Point2f(1.5f, 2.5f)},
        {cv::Vec4i(1240, 0, 1240, 3507), cv::Point2f(1240.0f, 1753.5f)},
        {cv::Vec4i(10, 20, 0, 0), cv::Point2f(5.0f, 10.0f)},
        {cv::Vec4i(-3, 7, 0, -2), cv::Point2f(-1.5f, 2.5f)},
        {cv::Vec4i(0, 0, 0, 0), cv::Point2f(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        AutoCutLineProbe cut;
        cut.cutLine = c.line;
        // The getter returns the stored line unchanged.
        EXPECT_EQ(cut.GetAuotCutLine(), c.line);
        EXPECT_EQ(cut.GetAuotCutLineCenterPoint(), c.centre) << c.line;
    }
}

TEST(FrameAutoCutLine, ReportsStoredOrientation) {
    AutoCutLineProbe cut;
    cut.verticalCutLines = false;
    EXPECT_FALSE(cut.IsVerticalCutLines());
}

// Options 0, -1 and -100 all give no contents and a zero main body, whichever body is asked for.
TEST(FrameMainRegion, TablesOnlyOptionReportsNoContentsAndNoMainBody) {
    testpages::TextPageOptions options;
    options.rows = 1200;
    options.cols = 850;
    options.marginLeft = 80;
    options.marginRight = 80;
    options.marginTop = 100;
    options.marginBottom = 100;
    options.lineSpacing = 30;
    options.fontScale = 0.7;
    options.thickness = 2;
    cv::Mat page = testpages::DrawTextPage(options);
    for (int option : {0, -1, -100}) {
        SCOPED_TRACE("option " + std::to_string(option));
        // Casting out-of-range ints to the enum is allowed here; the class must still treat them
        // like 0.
        CImageAlgorithmFindMainRegion region(static_cast<FindMainRegionOption>(option));
        cv::Mat lineImage;
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        region.Excute(page, lineImage, cells);
        EXPECT_TRUE(region.GetContents().empty());
        EXPECT_EQ(region.GetMainBody(true), cv::Rect(0, 0, 0, 0));
        EXPECT_EQ(region.GetMainBody(false), cv::Rect(0, 0, 0, 0));
        // a text page without rulings has no tables either
        EXPECT_TRUE(region.GetTables().empty());
    }
}

// GetMainBody(true) gives mainBody and false gives detectedBody. The vectors come back as copies,
// so editing them leaves the stored findings alone.
TEST(FrameMainRegion, GettersReturnCopiesOfFindings) {
    MainRegionProbe region;
    region.mainBody = cv::Rect(10, 20, 300, 400);
    region.detectedBody = cv::Rect(12, 22, 280, 390);
    region.tables = {cv::Rect(1, 1, 50, 50), cv::Rect(60, 1, 50, 50)};
    region.contents = {cv::Rect(5, 5, 20, 8)};

    EXPECT_EQ(region.GetMainBody(true), cv::Rect(10, 20, 300, 400));
    EXPECT_EQ(region.GetMainBody(false), cv::Rect(12, 22, 280, 390));
    std::vector<cv::Rect> tables = region.GetTables();
    EXPECT_EQ(tables, region.tables);
    std::vector<cv::Rect> contents = region.GetContents();
    EXPECT_EQ(contents, region.contents);

    tables.clear();
    contents[0].x = 77;
    EXPECT_EQ(region.tables.size(), 2u);
    EXPECT_EQ(region.contents[0].x, 5);
}

// Draw returns a new three-channel image of the input's size. Tables are drawn in blue two pixels
// thick, cells in green one pixel thick, and contents in red one pixel thick.
TEST(FrameMainRegion, DrawMarksTablesCellsAndContentsOnColourCopy) {
    cv::Mat grey(120, 160, CV_8UC1, cv::Scalar(255));
    const std::vector<cv::Rect> tables{cv::Rect(10, 10, 60, 40)};
    const CImageAlgorithmFindMainRegion::TableCellMap cells{{0u, {cv::Rect(20, 20, 15, 10)}}};
    const std::vector<cv::Rect> contents{cv::Rect(90, 60, 40, 20)};

    cv::Mat drawn = CImageAlgorithmFindMainRegion::Draw(grey, tables, cells, contents);
    ASSERT_EQ(drawn.type(), CV_8UC3);
    ASSERT_EQ(drawn.size(), grey.size());
    // the input stays white and one-channel
    EXPECT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(grey != 255), 0);

    // OpenCV stores Vec3b as BGR, so (255, 0, 0) is blue.
    const cv::Vec3b blue(255, 0, 0), green(0, 255, 0), red(0, 0, 255), white(255, 255, 255);
    // The table's top edge lies at row 10; column 30 falls inside its x span of 10 to 69.
    EXPECT_EQ(drawn.at<cv::Vec3b>(10, 30), blue);   // table top edge
    EXPECT_EQ(drawn.at<cv::Vec3b>(11, 30), blue);   // two pixels thick
    // The cell's top edge lies at row 20; column 27 falls inside its x span of 20 to 34.
    EXPECT_EQ(drawn.at<cv::Vec3b>(20, 27), green);  // cell top edge
    EXPECT_EQ(drawn.at<cv::Vec3b>(21, 27), white);  // one pixel thick
    EXPECT_EQ(drawn.at<cv::Vec3b>(60, 100), red);   // content top edge
    EXPECT_EQ(drawn.at<cv::Vec3b>(61, 100), white);
    EXPECT_EQ(drawn.at<cv::Vec3b>(5, 5), white);  // nothing drawn elsewhere

    // a colour page keeps its colours under the drawing
    cv::Mat colour(120, 160, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat drawnColour = CImageAlgorithmFindMainRegion::Draw(colour, tables, cells, contents);
    // A colour input is copied, not converted, so untouched pixels keep their values.
    EXPECT_EQ(drawnColour.at<cv::Vec3b>(5, 5), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(drawnColour.at<cv::Vec3b>(10, 30), blue);
}

TEST(FrameMainRegion, DrawOfEmptyImageIsEmpty) {
    // An empty image yields an empty result even when there are tables to draw.
    EXPECT_TRUE(CImageAlgorithmFindMainRegion::Draw(cv::Mat(), {cv::Rect(0, 0, 5, 5)}, {}, {}).empty());
}

TEST(FrameFindTable, GetTablesReplacesRecordsAndReturnsTables) {
    FindTableProbe table(true);
    TableCellBuildInfo record;
    record.tableRect = cv::Rect(0, 0, 100, 50);
    record.cells = {cv::Rect(0, 0, 50, 50), cv::Rect(50, 0, 50, 50)};
    record.grid = {{0, 1}};
    record.rowCount = 1;
    record.columnCount = 2;
    record.rowHeights = {50};
    record.columnWidths = {50, 50};
    table.cellInfos = {record};
    table.tables = {cv::Rect(0, 0, 100, 50)};

    // The three default records must be dropped, leaving only the one stored record.
    std::vector<TableCellBuildInfo> infos(3);  // whatever the caller held is replaced
    const std::vector<cv::Rect> tables = table.GetTables(infos);
    EXPECT_EQ(tables, std::vector<cv::Rect>{cv::Rect(0, 0, 100, 50)});
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].cells, record.cells);
    EXPECT_EQ(infos[0].grid, record.grid);
    EXPECT_EQ(infos[0].columnCount, 2u);

    // The returned records are copies; clearing one leaves the stored cells intact.
    infos[0].cells.clear();
    EXPECT_EQ(table.cellInfos[0].cells.size(), 2u);
}

// A default record is all empty or zero and is not a sub-table. A copy shares no containers with
// its source.
TEST(FrameTableCellBuildInfo, StartsEmptyAndCopiesDeeply) {
    TableCellBuildInfo record;
    EXPECT_EQ(record.tableRect, cv::Rect());
    EXPECT_TRUE(record.cells.empty());
    EXPECT_TRUE(record.grid.empty());
    EXPECT_EQ(record.rowCount, 0u);
    EXPECT_EQ(record.columnCount, 0u);
    EXPECT_TRUE(record.spans.empty());
    EXPECT_TRUE(record.cellTexts.empty());
    EXPECT_FALSE(record.isSubTable);

    record.grid = {{0, -1}, {1, 2}};
    record.spans[1000] = {{0, 1}};
    record.cellTexts = {"a"};
    TableCellBuildInfo copy = record;
    record.grid[0][1] = 5;
    record.spans[1000].push_back({1, 1});
    record.cellTexts[0] = "b";
    EXPECT_EQ(copy.grid[0][1], -1);
    EXPECT_EQ(copy.spans[1000].size(), 1u);
    EXPECT_EQ(copy.cellTexts[0], "a");
}

// Mark removal measures every page against A4 before it looks for marks.
TEST(FrameRemoveMark, RunSetsRateAndLimitsFromPageSize) {
    // Expected rate, dark limits and mask distance for one page size.
    struct Case {
        std::string name;
        int rows;
        int cols;
        float rate;
        int minDark;
        int maxDark;
        int maskDistance;
    };
    // The rate compares the long side with 3508 and the short side with 2479. The limits are the
    // bases 200, 3000 and 8 times the rate, rounded. For example, at 1000 by 1000 the rate is
    // 0.4034, giving 200 × 0.4034 ≈ 80.7 → 81, 1210, and 8 × 0.4034 ≈ 3.2 → 3. At 2000 by 2000 the
    // mask distance stays at 8.
    const std::vector<Case> cases{
        {"A4 300 dpi", 3508, 2480, 1.0f, 200, 3000, 8},
        {"A4 landscape", 2480, 3508, 1.0f, 200, 3000, 8},
        // rL 0.570, rS 0.807: neither near 1, 0.237 apart -> the larger
        {"square 2000", 2000, 2000, 2000.0f / 2479.0f, 161, 2420, 8},
        // factors 0.118 apart -> the larger, 0.403, far enough from 1 to rescale the mask
        {"square 1000", 1000, 1000, 1000.0f / 2479.0f, 81, 1210, 3},
        // rL 1.0 trusted alone although rS is 0.605
        {"long side A4", 3508, 1500, 1.0f, 200, 3000, 8},
        // rS 1.0 trusted alone although rL is 1.71
        {"short side A4", 6000, 2479, 1.0f, 200, 3000, 8},
        // rL 2.28, rS 0.403: the mean 1.342
        {"long strip", 1000, 8000, (8000.0f / 3508.0f + 1000.0f / 2479.0f) / 2.0f, 268, 4026, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkProbe mark;
        cv::Mat page(c.rows, c.cols, CV_8UC1, cv::Scalar(255));
        EXPECT_FLOAT_EQ(mark.ComputeParamRate(page), c.rate);
        // The run must land on the same rate as the direct computation.
        mark.Excute(page);
        EXPECT_FLOAT_EQ(mark.rate, c.rate);
        EXPECT_EQ(mark.minDark, c.minDark);
        EXPECT_EQ(mark.maxDark, c.maxDark);
        EXPECT_EQ(mark.maskDistance, c.maskDistance);
    }
}

// Limits come from their base values on every run, not from the previous page's limits.
TEST(FrameRemoveMark, SecondRunScalesFromBaseValues) {
    MarkProbe mark;
    cv::Mat small(1000, 1000, CV_8UC1, cv::Scalar(255));
    cv::Mat a4(3508, 2480, CV_8UC1, cv::Scalar(255));
    // After the small page the limits are 81 and 1210. Scaling from those rather than from the
    // bases would leave the A4 run off 200 and 3000.
    mark.Excute(small);
    mark.Excute(a4);
    EXPECT_EQ(mark.rate, 1.0f);
    EXPECT_EQ(mark.minDark, 200);
    EXPECT_EQ(mark.maxDark, 3000);
    EXPECT_EQ(mark.maskDistance, 8);
}

TEST(FrameRemoveMark, EmptyImageRateIsOne) {
    MarkProbe mark;
    cv::Mat empty;
    // With no page to measure, the rate stays neutral.
    EXPECT_EQ(mark.ComputeParamRate(empty), 1.0f);
}

}  // namespace
