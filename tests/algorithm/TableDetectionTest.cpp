// Table detection on drawn pages: which ruled structures are tables, the line image, the order
// and accumulation of tables over runs.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "TablePages.h"
#include "TableTestProbe.h"
#include "TestPages.h"

namespace {

using testpages::DrawnTable;
using CellMap = CImageAlgorithmFindTable::TableCellMap;

// A white page of the work size (long side 1000): work and page pixels coincide.
cv::Mat WorkPage() { return cv::Mat(1000, 800, CV_8UC1, cv::Scalar(255)); }

struct Detection {
    bool ok = false;
    std::vector<cv::Rect> tables;
    std::vector<TableCellBuildInfo> infos;
    CellMap cells;
    cv::Mat lines;
};

Detection RunOnce(cv::Mat page, bool buildCellInfo = false) {
    CImageAlgorithmFindTable finder(buildCellInfo);
    Detection run;
    run.ok = finder.Excute(page, run.lines, run.cells);
    run.tables = finder.GetTables(run.infos);
    return run;
}

TEST(FindTable, TextPageWithoutRulingsHasNoTablesAndABlackLineImage) {
    cv::Mat page = testpages::DrawTextPage();
    const cv::Mat before = page.clone();
    const Detection run = RunOnce(page, true);
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.tables.empty());
    EXPECT_TRUE(run.cells.empty());
    EXPECT_TRUE(run.infos.empty());
    ASSERT_EQ(run.lines.size(), page.size());
    EXPECT_EQ(run.lines.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(run.lines), 0);
    EXPECT_EQ(cv::norm(page, before, cv::NORM_INF), 0.0);  // the input is not modified
}

TEST(FindTable, RuledTableOnTheReferencePageIsFoundWithEveryCell) {
    for (int channels : {1, 3}) {
        DrawnTable drawn;
        const cv::Mat page = testpages::DrawTablePage(drawn, channels);
        const Detection run = RunOnce(page);
        ASSERT_EQ(run.tables.size(), 1u) << channels;
        const cv::Rect table = run.tables[0];
        EXPECT_NEAR(table.x, drawn.frame.x, 6);
        EXPECT_NEAR(table.y, drawn.frame.y, 6);
        EXPECT_NEAR(table.width, drawn.frame.width, 8);
        EXPECT_NEAR(table.height, drawn.frame.height, 8);
        ASSERT_EQ(run.cells.count(0), 1u);
        EXPECT_EQ(run.cells.at(0).size(), drawn.cells.size());
        EXPECT_EQ(testpages::CountMatchedCells(run.cells.at(0), drawn.cells),
                  static_cast<int>(drawn.cells.size()));
        // The line image shows the rulings at the page's size, and no text.
        ASSERT_EQ(run.lines.size(), page.size());
        EXPECT_GT(cv::countNonZero(run.lines(drawn.frame)), 0);
        EXPECT_EQ(cv::countNonZero(run.lines(cv::Rect(250, 400, 1900, 600))), 0);
    }
}

// Scans are rarely straight: up to 2 degrees the rulings still survive the openings whole.
TEST(FindTable, SkewedTableUpToTwoDegreesKeepsEveryCell) {
    DrawnTable drawn;
    const cv::Mat flat = testpages::DrawTablePage(drawn);
    for (double skew : {0.5, -2.0}) {
        const Detection run = RunOnce(testpages::SkewPage(flat, skew));
        ASSERT_EQ(run.tables.size(), 1u) << skew;
        ASSERT_EQ(run.cells.count(0), 1u) << skew;
        EXPECT_EQ(run.cells.at(0).size(), drawn.cells.size()) << skew;
    }
}

TEST(FindTable, OpenBracketIsNoTableButAClosedEmptyFrameIs) {
    cv::Mat bracketPage = WorkPage();
    testpages::RuledTable bracket = testpages::EvenTable(cv::Rect(100, 100, 500, 300), 1, 1, 3);
    bracket.openRight = true;
    testpages::DrawRuledTable(bracketPage, bracket);
    const Detection open = RunOnce(bracketPage);
    EXPECT_TRUE(open.tables.empty());

    // The four corner joints of a closed frame make it a table; its interior covers more than
    // 90 % of it, so it has no cell.
    cv::Mat framePage = WorkPage();
    testpages::DrawRuledTable(framePage, testpages::EvenTable(cv::Rect(100, 100, 500, 300), 1, 1, 3));
    const Detection closed = RunOnce(framePage, true);
    ASSERT_EQ(closed.tables.size(), 1u);
    EXPECT_TRUE(closed.cells.empty());
    EXPECT_TRUE(closed.infos.empty());
}

TEST(FindTable, LShapedFrameIsRejected) {
    cv::Mat page = WorkPage();
    // An L of rules (notch at the top right) with inner rules, so that it has joints enough.
    const auto bar = [&](int x, int y, int w, int h) { page(cv::Rect(x, y, w, h)).setTo(0); };
    bar(100, 100, 200, 3);  // top of the left arm
    bar(100, 100, 3, 400);  // left side
    bar(100, 497, 400, 3);  // bottom
    bar(497, 300, 3, 200);  // right side of the foot
    bar(300, 100, 3, 200);  // inside edge of the notch
    bar(300, 300, 200, 3);  // top of the foot
    bar(100, 200, 200, 3);  // inner rules
    bar(200, 100, 3, 400);
    bar(100, 400, 400, 3);
    const Detection run = RunOnce(page);
    EXPECT_TRUE(run.tables.empty());
}

TEST(FindTable, SolidBlockIsErasedWithItsJoints) {
    cv::Mat page = WorkPage();
    page(cv::Rect(300, 300, 120, 90)).setTo(0);  // at least 40 work pixels, under a third of the page
    TableStepsProbe probe;
    cv::Mat grey, binary, lineMask, jointMask;
    ASSERT_TRUE(probe.Preprocess(page, grey, binary));
    std::vector<cv::Rect> tables;
    ASSERT_TRUE(probe.FindTableOuterRects(binary, lineMask, jointMask, tables));
    EXPECT_TRUE(tables.empty());
    EXPECT_EQ(cv::countNonZero(lineMask), 0);
    EXPECT_EQ(cv::countNonZero(jointMask), 0);
}

struct JointCase {
    const char* name;
    std::vector<cv::Rect> joints;  // blobs of the joint mask
    std::vector<cv::Rect> lines;   // blobs of the line mask
    bool kept;                     // the first joint stays in the joint mask
};

TEST(FindTable, JointFilterKeepsCrossingsOfThinLines) {
    const JointCase cases[] = {
        {"crossing of two thin lines", {{50, 50, 3, 3}}, {{0, 51, 100, 1}, {51, 0, 1, 100}}, true},
        {"blob above the joint area limit", {{40, 40, 11, 10}}, {}, false},
        {"elongated blob", {{50, 40, 2, 11}}, {}, false},
        // Joints 5 px below and 5 px right: isolated along neither axis; the 10 x 10 window at
        // (46, 46) is then 40 % or 10 % lines.
        {"crowded joints in dense lines",
         {{50, 50, 2, 2}, {50, 55, 2, 2}, {55, 50, 2, 2}},
         {{45, 45, 12, 5}},
         false},
        {"crowded joints among sparse lines",
         {{50, 50, 2, 2}, {50, 55, 2, 2}, {55, 50, 2, 2}},
         {{45, 50, 12, 1}},
         true},
        // Isolated sideways only: removed only when lines cover more than 60 % of the window.
        {"joint in a window 70 % lines", {{50, 50, 2, 2}, {50, 55, 2, 2}}, {{45, 45, 12, 8}}, false},
        {"joint in a window 54 % lines", {{50, 50, 2, 2}, {50, 55, 2, 2}}, {{45, 45, 10, 7}}, true},
        {"isolated joint in solid lines", {{50, 50, 2, 2}}, {{40, 40, 20, 20}}, true},
    };
    for (const JointCase& c : cases) {
        TableStepsProbe probe;
        cv::Mat binary = cv::Mat::zeros(100, 100, CV_8UC1);
        cv::Mat lines = binary.clone(), joints = binary.clone();
        for (const cv::Rect& r : c.lines) lines(r).setTo(255);
        for (const cv::Rect& r : c.joints) joints(r).setTo(255);
        ASSERT_TRUE(probe.FilterTableJoints(binary, lines, joints)) << c.name;
        const cv::Rect first = c.joints.front();
        EXPECT_EQ(cv::countNonZero(joints(first)) > 0, c.kept) << c.name;
        // A removed joint's box is also cleared in the line mask.
        if (!c.kept) {
            EXPECT_EQ(cv::countNonZero(lines(first)), 0) << c.name;
        }
    }
}

// A mask one pixel wide gives every joint an empty line window (no division by its zero area):
// the joint stays, as it does among few lines.
TEST(FindTable, JointWithAnEmptyLineWindowStays) {
    TableStepsProbe probe;
    cv::Mat binary = cv::Mat::zeros(40, 1, CV_8UC1);
    cv::Mat lines = binary.clone(), joints = binary.clone();
    joints.at<uchar>(10, 0) = 255;
    joints.at<uchar>(15, 0) = 255;  // within reach above and below: not isolated vertically
    ASSERT_TRUE(probe.FilterTableJoints(binary, lines, joints));
    EXPECT_EQ(cv::countNonZero(joints), 2);
    cv::Mat empty;
    EXPECT_FALSE(probe.FilterTableJoints(empty, lines, joints));
    EXPECT_FALSE(probe.FilterTableMask(binary, empty, joints));
}

TEST(FindTable, TablesAreSortedByTopEdgeAndBothOfEqualTopsReported) {
    cv::Mat page = WorkPage();
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(50, 600, 300, 200), 3, 3, 3));
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(420, 600, 300, 200), 3, 3, 3));
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(200, 100, 400, 250), 3, 3, 3));
    const Detection run = RunOnce(page);
    ASSERT_EQ(run.tables.size(), 3u);
    EXPECT_NEAR(run.tables[0].y, 100, 2);
    EXPECT_NEAR(run.tables[1].y, 600, 2);
    EXPECT_NEAR(run.tables[2].y, 600, 2);
    EXPECT_NE(run.tables[1].x, run.tables[2].x);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run.cells.at(i).size(), 9u) << i;
}

TEST(FindTable, SecondRunAppendsTablesAndKeysCellsByTheirPosition) {
    DrawnTable drawn;
    cv::Mat page = testpages::DrawTablePage(drawn);
    CImageAlgorithmFindTable finder(true);
    cv::Mat lines;
    CellMap cells;
    ASSERT_TRUE(finder.Excute(page, lines, cells));
    ASSERT_TRUE(finder.Excute(page, lines, cells));
    std::vector<TableCellBuildInfo> infos;
    const std::vector<cv::Rect> tables = finder.GetTables(infos);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], tables[1]);
    // Cells of the second run go under key 1 (its table's position), not onto key 0.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells.at(0).size(), drawn.cells.size());
    EXPECT_EQ(cells.at(1).size(), drawn.cells.size());
    // One record per table: the second run does not describe the first run's table again.
    EXPECT_EQ(infos.size(), 2u);
}

TEST(FindTable, ChannelsOutsideGreyAndColourFindNothing) {
    cv::Mat page = WorkPage();
    testpages::DrawRuledTable(page, testpages::EvenTable(cv::Rect(100, 100, 500, 300), 3, 3, 3));
    cv::Mat bgra;
    cv::cvtColor(page, bgra, cv::COLOR_GRAY2BGRA);
    EXPECT_EQ(RunOnce(bgra).tables.size(), 1u);
    cv::Mat twoChannels;
    cv::merge(std::vector<cv::Mat>{page, page}, twoChannels);
    const Detection run = RunOnce(twoChannels);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.tables.empty());
    EXPECT_EQ(run.lines.size(), page.size());
    EXPECT_EQ(cv::countNonZero(run.lines), 0);
}

TEST(FindTable, PreprocessWorksAtALongSideOf1000) {
    cv::Mat page = testpages::DrawTextPage();
    TableStepsProbe probe;
    cv::Mat grey, binary;
    ASSERT_TRUE(probe.Preprocess(page, grey, binary));
    EXPECT_FLOAT_EQ(probe.scale, 1000.0f / 3508.0f);
    EXPECT_EQ(binary.size(), cv::Size(707, 1000));
    EXPECT_EQ(grey.size(), binary.size());
    cv::Mat empty;
    EXPECT_FALSE(probe.Preprocess(empty, grey, binary));
}

TEST(FindTable, PostprocessScalesBackAndCutsTablesAtTheBorder) {
    TableStepsProbe probe;
    probe.scale = 0.5f;
    cv::Mat page(400, 300, CV_8UC1, cv::Scalar(255));
    std::vector<cv::Rect> work{cv::Rect(10, 20, 30, 40), cv::Rect(100, 150, 50, 50), cv::Rect(3, 3, 0, 4)};
    CellMap workCells{{1, {cv::Rect(101, 151, 10, 10)}}};
    CellMap cells{{7, {cv::Rect(1, 1, 1, 1)}}};
    probe.tables.push_back(cv::Rect(0, 0, 5, 5));  // an earlier run's table
    probe.Postprocess(page, work, workCells, cells);
    ASSERT_EQ(probe.tables.size(), 4u);
    EXPECT_EQ(probe.tables[1], cv::Rect(20, 40, 60, 80));
    // Right edge at the page's: one pixel short of it.
    EXPECT_EQ(probe.tables[2], cv::Rect(200, 300, 99, 99));
    EXPECT_EQ(probe.tables[3], cv::Rect());
    ASSERT_EQ(cells.count(2), 1u);  // position in the table list
    EXPECT_EQ(cells.at(2), std::vector<cv::Rect>{cv::Rect(202, 302, 20, 20)});
    EXPECT_EQ(cells.at(7).size(), 1u);
}

TEST(FindTable, PostprocessRoundsHalvesAwayFromZero) {
    TableStepsProbe probe;
    probe.scale = 2.0f;
    cv::Mat page(400, 300, CV_8UC1, cv::Scalar(255));
    std::vector<cv::Rect> work{cv::Rect(5, 7, 9, 3)};
    CellMap none, cells;
    probe.Postprocess(page, work, none, cells);
    ASSERT_EQ(probe.tables.size(), 1u);
    EXPECT_EQ(probe.tables[0], cv::Rect(3, 4, 5, 2));  // 2.5, 3.5, 4.5, 1.5 rounded away from zero
}

}  // namespace
