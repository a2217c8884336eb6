// Table cells: mending of broken rules, nested cells and sub-tables, the grid records.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <set>

#include "TablePages.h"
#include "TableTestProbe.h"
#include "TestPages.h"
#include "layout/detail/TableCellTracer.h"
#include "layout/detail/TableGridBuilder.h"
#include "layout/detail/TableJoints.h"
#include "layout/detail/TableRulings.h"

namespace {

using testpages::DrawnTable;
using CellMap = CImageAlgorithmFindTable::TableCellMap;

cv::Mat A4() { return cv::Mat(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255)); }

TEST(TableCells, GridWithRowAndColumnSpansGivesItsRecord) {
    cv::Mat page = A4();
    testpages::RuledTable plan = testpages::EvenTable(cv::Rect(300, 700, 1800, 1500), 6, 5, 6);
    plan.merges = {{1, 1, 2, 1}, {4, 2, 1, 2}};  // rows 1-2 of column 1; columns 2-3 of row 4
    const DrawnTable drawn = testpages::DrawRuledTable(page, plan);
    ASSERT_EQ(drawn.cells.size(), 28u);

    CImageAlgorithmFindTable finder(true);
    cv::Mat lines;
    CellMap cells;
    ASSERT_TRUE(finder.Excute(page, lines, cells));
    std::vector<TableCellBuildInfo> infos;
    const std::vector<cv::Rect> tables = finder.GetTables(infos);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(cells.at(0).size(), 28u);
    EXPECT_EQ(testpages::CountMatchedCells(cells.at(0), drawn.cells), 28);

    ASSERT_EQ(infos.size(), 1u);
    const TableCellBuildInfo& info = infos[0];
    EXPECT_EQ(info.tableRect, tables[0]);
    EXPECT_EQ(info.cells, cells.at(0));
    EXPECT_FALSE(info.isSubTable);
    EXPECT_TRUE(info.cellTexts.empty());
    ASSERT_EQ(info.rowCount, 6u);
    ASSERT_EQ(info.columnCount, 5u);
    ASSERT_EQ(info.grid.size(), 6u);
    // Every slot holds the index of the cell that starts there, except the two covered slots.
    std::set<int> seen;
    for (size_t r = 0; r < 6; ++r) {
        ASSERT_EQ(info.grid[r].size(), 5u) << r;
        for (size_t c = 0; c < 5; ++c) {
            const int index = info.grid[r][c];
            const bool covered = (r == 2 && c == 1) || (r == 4 && c == 3);
            if (covered) {
                EXPECT_EQ(index, -1) << r << "," << c;
                continue;
            }
            ASSERT_GE(index, 0) << r << "," << c;
            const cv::Rect& cell = info.cells[static_cast<size_t>(index)];
            const cv::Rect& expected = drawn.cells[seen.size()];  // drawn row by row, left to right
            EXPECT_NEAR(cell.x, expected.x, 6) << r << "," << c;
            EXPECT_NEAR(cell.y, expected.y, 6) << r << "," << c;
            seen.insert(index);
        }
    }
    EXPECT_EQ(seen.size(), 28u);
    using Slots = std::vector<std::pair<int, int>>;
    const std::map<std::uint64_t, Slots> spans{{2001, Slots{{2, 1}}}, {5002, Slots{{4, 3}}}};
    EXPECT_EQ(info.spans, spans);
    // Rows and columns as drawn (1494 / 6 = 249 px, 1794 / 5 = 358.8 px between rules); the last
    // of each is measured from the first cell's far edge, so it is short by about one rule.
    ASSERT_EQ(info.rowHeights.size(), 6u);
    ASSERT_EQ(info.columnWidths.size(), 5u);
    for (size_t r = 0; r + 1 < 6; ++r) EXPECT_NEAR(info.rowHeights[r], 249, 6) << r;
    for (size_t c = 0; c + 1 < 5; ++c) EXPECT_NEAR(info.columnWidths[c], 359, 6) << c;
    EXPECT_NEAR(info.rowHeights[5], 249 - 6, 6);
    EXPECT_NEAR(info.columnWidths[4], 359 - 6, 6);
}

TEST(TableCells, NestedGridInACellBecomesASubTable) {
    cv::Mat page = A4();
    // A 2 x 2 table whose top-left cell (about 894 x 794 px inside) holds a 4 x 4 grid of thin
    // rules covering about 70 % of it, with a clear white margin around the grid.
    const DrawnTable parent =
        testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(400, 800, 1806, 1606), 2, 2, 6));
    const DrawnTable inner =
        testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(478, 873, 750, 660), 4, 4, 3));

    CImageAlgorithmFindTable finder(true);
    cv::Mat lines;
    CellMap cells;
    ASSERT_TRUE(finder.Excute(page, lines, cells));
    std::vector<TableCellBuildInfo> infos;
    const std::vector<cv::Rect> tables = finder.GetTables(infos);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_NEAR(tables[0].width, parent.frame.width, 8);
    EXPECT_NEAR(tables[1].width, inner.frame.width, 8);
    EXPECT_NEAR(tables[1].x, inner.frame.x, 6);
    ASSERT_EQ(cells.count(0), 1u);
    ASSERT_EQ(cells.count(1), 1u);
    EXPECT_EQ(cells.at(0).size(), 4u);
    EXPECT_EQ(cells.at(1).size(), 16u);
    EXPECT_EQ(testpages::CountMatchedCells(cells.at(0), parent.cells), 4);
    EXPECT_EQ(testpages::CountMatchedCells(cells.at(1), inner.cells), 16);

    TableStepsProbe view;
    static_cast<CImageAlgorithmFindTable&>(view) = finder;
    const std::map<std::uint64_t, std::uint64_t> parents{{1, 0}};
    EXPECT_EQ(view.subTableParents, parents);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_FALSE(infos[0].isSubTable);
    EXPECT_TRUE(infos[1].isSubTable);
    EXPECT_EQ(infos[1].rowCount, 4u);
    EXPECT_EQ(infos[1].columnCount, 4u);
}

// A property of the method, kept on purpose: a nested grid covering about half of its parent
// cell (42-52 %) tiles the cell closely enough for the cell itself to be accepted as a container
// too. Both containers and their tiles go into one split list, so the sub-table (the grid) gets
// its 16 cells, then the parent cell, the grid's box and the 16 cells again: 34 instead of 16.
TEST(TableCells, NestedGridCoveringHalfItsCellListsItsCellsTwice) {
    cv::Mat page = A4();
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(400, 800, 1806, 1606), 2, 2, 6));
    // 613 x 544 px in the parent's top-left cell of 894 x 794 px: 47 % of it.
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(546, 931, 613, 544), 4, 4, 3));
    CImageAlgorithmFindTable finder;
    cv::Mat lines;
    CellMap cells;
    ASSERT_TRUE(finder.Excute(page, lines, cells));
    std::vector<TableCellBuildInfo> infos;
    const std::vector<cv::Rect> tables = finder.GetTables(infos);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(cells.at(0).size(), 4u);
    EXPECT_EQ(cells.at(1).size(), 34u);
    EXPECT_NEAR(tables[1].width, 616, 8);  // the grid
}

// Two horizontally adjacent joints 8 px apart in y, 40 px apart in x.
struct GapCase {
    const char* name;
    int filledColumns;  // of the 41 x 9 strip between the joints, from the left
    bool drawn;
};

TEST(TableCells, NeighbouringJointsAreJoinedWhenTheStripIsPartlyRuled) {
    const GapCase cases[] = {
        {"60 % ruled", 25, true},  // 25 of 41 columns = 0.61
        {"fully ruled", 41, false},
        {"half ruled", 20, false},  // 0.49
    };
    for (const GapCase& c : cases) {
        TableStepsProbe probe;
        cv::Mat lines = cv::Mat::zeros(30, 60, CV_8UC1);
        lines(cv::Rect(10, 10, c.filledColumns, 9)).setTo(255);
        cv::Mat mended = lines.clone();
        std::vector<cv::Point> points{cv::Point(10, 10), cv::Point(50, 18)};
        ASSERT_TRUE(probe.ConnectNeighborJoints(lines, points, mended, true)) << c.name;
        const cv::Mat added = mended != lines;
        EXPECT_EQ(cv::countNonZero(added) > 0, c.drawn) << c.name;
        EXPECT_EQ(cv::countNonZero(lines), c.filledColumns * 9) << c.name;  // the line view stays as it was
    }
}

TEST(TableCells, JointsTooFarApartAcrossAreNotJoined) {
    TableStepsProbe probe;
    cv::Mat lines = cv::Mat::zeros(30, 60, CV_8UC1);
    lines(cv::Rect(10, 5, 25, 11)).setTo(255);
    cv::Mat mended = lines.clone();
    std::vector<cv::Point> points{cv::Point(10, 5), cv::Point(50, 15)};  // 10 px apart: the tolerance
    ASSERT_TRUE(probe.ConnectNeighborJoints(lines, points, mended, true));
    EXPECT_EQ(cv::countNonZero(mended != lines), 0);
}

// Cutting points into bands by y: the comparison "same row when closer than the tolerance, then
// by x" is not a consistent order for chains like y = 0, 6, 12 (0 ~ 6 and 6 ~ 12 but 0 < 12), which
// made the sort undefined; bands make it defined.
TEST(TableJointOrder, RowsAreBandsOfTheToleranceOrderedByX) {
    std::vector<cv::Point> points{{50, 12}, {30, 6}, {40, 0}, {10, 30}, {20, 25}, {5, 12}};
    algorithm::OrderJoints(points, 10, true);
    // Bands: y in [0, 10) -> (40,0), (30,6); [12, 22) -> (50,12), (5,12); [25, 35) -> (20,25), (10,30).
    const std::vector<cv::Point> byBands{{30, 6}, {40, 0}, {5, 12}, {50, 12}, {10, 30}, {20, 25}};
    EXPECT_EQ(points, byBands);
    std::vector<cv::Point> columns{{6, 50}, {0, 40}, {12, 5}};
    algorithm::OrderJoints(columns, 10, false);
    EXPECT_EQ(columns, (std::vector<cv::Point>{{0, 40}, {6, 50}, {12, 5}}));
    std::vector<cv::Point> none;
    algorithm::OrderJoints(none, 0, true);
    std::vector<cv::Point> zeroTolerance{{3, 1}, {1, 1}, {2, 0}};
    algorithm::OrderJoints(zeroTolerance, 0, true);  // every point its own band; ends
    EXPECT_EQ(zeroTolerance, (std::vector<cv::Point>{{2, 0}, {3, 1}, {1, 1}}));
}

TEST(TableJointOrder, JointPointIsTheCentreOfTheBlobsTopRow) {
    cv::Mat joints = cv::Mat::zeros(40, 40, CV_8UC1);
    joints(cv::Rect(10, 10, 5, 3)).setTo(255);
    joints(cv::Rect(30, 30, 1, 1)).setTo(255);
    joints(cv::Rect(0, 20, 20, 20)).setTo(255);  // area above the limit
    std::vector<cv::Point> points = algorithm::JointPoints(joints, 100.0);
    std::sort(points.begin(), points.end(), [](const cv::Point& a, const cv::Point& b) { return a.y < b.y; });
    EXPECT_EQ(points, (std::vector<cv::Point>{{12, 10}, {30, 30}}));
}

struct FilterCase {
    const char* name;
    std::vector<cv::Rect> cells;
    std::vector<cv::Rect> kept;
    std::vector<cv::Rect> split;
};

TEST(TableCells, FilterResolvesNestedAndOverlappingCells) {
    const cv::Rect big(10, 10, 100, 100);
    const FilterCase cases[] = {
        {"cell inside another", {big, cv::Rect(20, 20, 30, 30)}, {big}, {}},
        // Regression: two identical cells removed each other and both were lost.
        {"identical cells",
         {cv::Rect(20, 20, 30, 30), cv::Rect(20, 20, 30, 30)},
         {cv::Rect(20, 20, 30, 30)},
         {}},
        {"two cells tiling a third",
         {big, cv::Rect(10, 10, 100, 50), cv::Rect(10, 60, 100, 50)},
         {big},
         {big, cv::Rect(10, 10, 100, 50), cv::Rect(10, 60, 100, 50)}},
        {"smaller cell overlapping by more than 90 %",
         {big, cv::Rect(15, 15, 100, 95)},  // 95 % of it inside the big one, 90.25 % of the big one
         {big},
         {}},
        {"small overlap", {big, cv::Rect(105, 10, 50, 50)}, {big, cv::Rect(105, 10, 50, 50)}, {}},
        {"tiles covering too little", {big, cv::Rect(10, 10, 40, 40), cv::Rect(60, 60, 40, 40)}, {big}, {}},
    };
    for (const FilterCase& c : cases) {
        TableStepsProbe probe;
        cv::Mat canvas(200, 200, CV_8UC1, cv::Scalar(255));
        std::vector<cv::Rect> cells = c.cells, split;
        probe.FilterTableCells(canvas, cells, split);
        EXPECT_EQ(cells, c.kept) << c.name;
        EXPECT_EQ(split, c.split) << c.name;
        // Removed cells are erased from the canvas.
        for (const cv::Rect& cell : c.cells) {
            const bool keptCell = std::find(c.kept.begin(), c.kept.end(), cell) != c.kept.end();
            if (!keptCell) {
                EXPECT_EQ(cv::countNonZero(canvas(cell)), 0) << c.name;
            }
        }
    }
}

// The same ruling and cell steps with the main-region detector's parameters: kernels of rows / 15
// and cols / 10, no widening before the crossing, outline only at the table's exact size, cells
// reported as their box grown by 1 px when more than two crossings surround them.
TEST(TableSharedSteps, MainRegionRulesReportGrownWindows) {
    // 3 px rules: the even vertical kernel (600 / 15 = 40) shifts vertical rules one pixel down,
    // and without widening only rules thicker than that still cross the top rule.
    cv::Mat binary = cv::Mat::zeros(600, 450, CV_8UC1);
    for (int x : {100, 200, 300}) binary(cv::Rect(x - 1, 99, 3, 203)).setTo(255);
    for (int y : {100, 200, 300}) binary(cv::Rect(99, y - 1, 203, 3)).setTo(255);
    algorithm::RulingParams rulings;
    rulings.verticalLength = binary.rows / 15;
    rulings.horizontalLength = binary.cols / 10;
    rulings.widenForJoints = false;
    cv::Mat lineMask, jointMask;
    algorithm::ExtractRulings(binary, rulings, lineMask, jointMask);
    algorithm::OutlineParams outlines;
    outlines.minHeight = rulings.verticalLength;
    std::vector<cv::Rect> tables;
    algorithm::FindTableOutlines(lineMask, jointMask, outlines, tables);
    ASSERT_EQ(tables.size(), 1u);

    algorithm::CellTraceRules rules;
    rules.minPolygonFill = 0.0;
    rules.outlineByShare = false;
    rules.windowGrowth = 1;
    rules.clip = algorithm::WindowClip::AtEdge;
    rules.minJointContours = 3;
    rules.reportWindow = true;
    cv::Mat canvas = cv::Mat::zeros(binary.size(), CV_8UC1);
    std::vector<cv::Rect> cells;
    const cv::Rect table = tables[0];
    algorithm::TraceTableCells(lineMask(table), table, canvas, jointMask, table.tl(), rules, cells);
    ASSERT_EQ(cells.size(), 4u);
    // Each cell is the box of a hole's border (the rules' inner edges) grown by 1 px: it holds
    // the white interior and one or two pixels of rule on each side.
    for (const cv::Rect& interior : {cv::Rect(102, 102, 97, 97), cv::Rect(202, 102, 97, 97),
                                     cv::Rect(102, 202, 97, 97), cv::Rect(202, 202, 97, 97)}) {
        const bool found = std::any_of(cells.begin(), cells.end(), [&](const cv::Rect& cell) {
            return (cell & interior) == interior && cell.width <= interior.width + 6 &&
                   cell.height <= interior.height + 6;
        });
        EXPECT_TRUE(found) << interior;
    }
    EXPECT_GT(cv::countNonZero(canvas), 0);
}

TEST(TableGridBuilder, ToleranceFollowsThePageSize) {
    EXPECT_EQ(algorithm::TableGridBuilder::Tolerance(cv::Size(2479, 3508)), 20);
    EXPECT_EQ(algorithm::TableGridBuilder::Tolerance(cv::Size(4958, 7016)), 20);  // k is at most 1
    EXPECT_EQ(algorithm::TableGridBuilder::Tolerance(cv::Size(1240, 1754)), 13);  // round(7.5) = 8
    EXPECT_EQ(algorithm::TableGridBuilder::Tolerance(cv::Size()), 20);
}

TEST(TableGridBuilder, RowWithMoreCellsThanColumnsListsThemInXOrder) {
    const cv::Mat page = A4();
    // Row 0: three cells; row 1: two cells whose left edges are the first two columns'; the
    // third cell of row 0 starts within the tolerance of the second: two columns only.
    const std::vector<cv::Rect> cells{
        {100, 100, 100, 50}, {210, 100, 50, 50}, {225, 100, 75, 50}, {100, 160, 100, 50}, {210, 160, 90, 50}};
    TableCellBuildInfo info;
    info.isSubTable = true;
    ASSERT_TRUE(algorithm::TableGridBuilder(page, cv::Rect(95, 95, 210, 120), cells).Build(info));
    EXPECT_TRUE(info.isSubTable);
    EXPECT_EQ(info.columnCount, 2u);
    ASSERT_EQ(info.grid.size(), 2u);
    EXPECT_EQ(info.grid[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(info.grid[1], (std::vector<int>{3, 4}));
    EXPECT_EQ(info.rowHeights, (std::vector<int>{60, 50}));
    EXPECT_EQ(info.columnWidths, (std::vector<int>{110, 50}));
}

TEST(TableGridBuilder, NothingToDescribeLeavesTheFieldsEmpty) {
    TableCellBuildInfo info;
    EXPECT_FALSE(algorithm::TableGridBuilder(A4(), cv::Rect(0, 0, 10, 10), {}).Build(info));
    EXPECT_FALSE(
        algorithm::TableGridBuilder(cv::Mat(), cv::Rect(0, 0, 10, 10), {cv::Rect(1, 1, 2, 2)}).Build(info));
    EXPECT_FALSE(
        algorithm::TableGridBuilder(A4(), cv::Rect(0, 0, 0, 10), {cv::Rect(1, 1, 2, 2)}).Build(info));
    EXPECT_EQ(info.rowCount, 0u);
    EXPECT_TRUE(info.grid.empty());
    EXPECT_TRUE(info.cells.empty());
}

}  // namespace
