// Main-region analysis: what each option finds, the mapping back for vertical text, content
// blocks, and the main body with a detector fixed by the test.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "TablePages.h"

namespace {

struct MainRegionSteps : CImageAlgorithmFindMainRegion {
    using CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion;
    using CImageAlgorithmFindMainRegion::ExpandSmallIntialMainBody;
    using CImageAlgorithmFindMainRegion::FindContents;
    using CImageAlgorithmFindMainRegion::textVertical;
};

// Puts a detector answering a fixed rectangle (or, with wholePage, the whole work image less its
// last row and column, as the network answers when it sees no body) behind the main-body search.
class FixedBody {
public:
    explicit FixedBody(cv::Rect answer, bool wholePage = false) {
        previous_ = ReplaceMainBodyDetector([this, answer, wholePage](cv::Mat& grey) {
            ++calls;
            seen = grey.size();
            return wholePage ? cv::Rect(0, 0, grey.cols - 1, grey.rows - 1) : answer;
        });
    }
    ~FixedBody() { ReplaceMainBodyDetector(previous_); }
    int calls = 0;
    cv::Size seen;

private:
    MainBodyDetector previous_;
};

// Pages with a long side of 1000 pixels are analysed at their own size: work pixels are page
// pixels.
constexpr int kRows = 1000;
constexpr int kCols = 707;

void Write(cv::Mat& page, const std::string& text, cv::Point origin, double scale, int thickness = 2) {
    cv::putText(page, text, origin, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar::all(0), thickness,
                cv::LINE_8);
}

// Ink box of everything drawn by write on a blank page of the same size.
template <typename Draw>
cv::Rect InkBox(cv::Size size, Draw draw) {
    cv::Mat blank(size, CV_8UC1, cv::Scalar(255));
    draw(blank);
    cv::Mat ink;
    cv::threshold(blank, ink, 128, 255, cv::THRESH_BINARY_INV);
    return cv::boundingRect(ink);
}

const char* const kLines[] = {"THE QUICK BROWN FOX 1234", "JUMPS OVER THE LAZY DOG",
                              "PACK MY BOX WITH FIVE",    "DOZEN LIQUOR JUGS 5678",
                              "SPHINX OF BLACK QUARTZ",   "JUDGE MY VOW NOW",
                              "HOW VEXINGLY QUICK DAFT",  "ZEBRAS JUMP AROUND 90",
                              "BRIGHT VIXENS JUMP DOZY",  "FOWL QUACK ON THE PIER"};

// A body page: a running header near the top, ten text lines, a page number centred at the foot.
struct BodyPage {
    cv::Mat page{kRows, kCols, CV_8UC1, cv::Scalar(255)};
    cv::Rect header, number;
    std::vector<cv::Rect> lines;

    BodyPage() {
        const auto header = [](cv::Mat& p) { Write(p, "ANNUAL REPORT 2026", cv::Point(250, 70), 0.4); };
        const auto number = [](cv::Mat& p) { Write(p, "12", cv::Point(343, 930), 0.5); };
        header(page);
        number(page);
        this->header = InkBox(page.size(), header);
        this->number = InkBox(page.size(), number);
        for (int i = 0; i < 10; ++i) {
            const auto line = [i](cv::Mat& p) { Write(p, kLines[i], cv::Point(80, 200 + 55 * i), 0.7); };
            line(page);
            lines.push_back(InkBox(page.size(), line));
        }
    }
};

bool Covers(const cv::Rect& outer, const cv::Rect& inner) { return (outer & inner) == inner; }

TEST(MainRegion, OptionsChooseWhatIsLookedFor) {
    BodyPage body;
    testpages::DrawRuledTable(body.page, testpages::EvenTable(cv::Rect(80, 780, 540, 100), 3, 4, 3));
    FixedBody detector(cv::Rect(), true);
    for (int option : {-1, 0, 1, 2, 3, 7}) {
        SCOPED_TRACE("option " + std::to_string(option));
        CImageAlgorithmFindMainRegion region(static_cast<FindMainRegionOption>(option));
        cv::Mat lineImage;
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        ASSERT_TRUE(region.Excute(body.page, lineImage, cells));
        ASSERT_EQ(region.GetTables().size(), 1u);
        EXPECT_EQ(cells.size(), 1u);
        EXPECT_EQ(lineImage.size(), body.page.size());
        EXPECT_GT(cv::countNonZero(lineImage), 0);
        const bool wantsContents = option == 1 || option >= 3;
        const bool wantsBody = option >= 2;
        EXPECT_EQ(!region.GetContents().empty(), wantsContents);
        if (wantsBody) {
            EXPECT_NE(region.GetMainBody(true), cv::Rect(0, 0, 0, 0));
            EXPECT_EQ(region.GetMainBody(false), cv::Rect(0, 0, kCols - 1, kRows - 1));
        } else {
            EXPECT_EQ(region.GetMainBody(true), cv::Rect(0, 0, 0, 0));
            EXPECT_EQ(region.GetMainBody(false), cv::Rect(0, 0, 0, 0));
        }
    }
}

TEST(MainRegion, BodyPageGivesABlockPerLineAndABodyWithoutHeaderAndPageNumber) {
    BodyPage body;
    FixedBody detector(cv::Rect(), true);
    CImageAlgorithmFindMainRegion region(FIND_ALL_REGIONS);
    cv::Mat lineImage;
    CImageAlgorithmFindMainRegion::TableCellMap cells;
    ASSERT_TRUE(region.Excute(body.page, lineImage, cells));
    EXPECT_EQ(detector.calls, 1);
    EXPECT_EQ(detector.seen, cv::Size(kCols, kRows));
    EXPECT_TRUE(region.GetTables().empty());
    EXPECT_EQ(cv::countNonZero(lineImage), 0);  // no tables: a black line image

    // one block per text line, one for the header and one for the number
    const std::vector<cv::Rect> contents = region.GetContents();
    EXPECT_EQ(contents.size(), body.lines.size() + 2);
    std::vector<cv::Rect> expected = body.lines;
    expected.push_back(body.header);
    expected.push_back(body.number);
    for (const cv::Rect& ink : expected) {
        int holders = 0;
        for (const cv::Rect& block : contents) holders += Covers(block, ink) ? 1 : 0;
        EXPECT_EQ(holders, 1) << ink;
    }

    const cv::Rect merged = region.GetMainBody(true);
    EXPECT_EQ(region.GetMainBody(false), cv::Rect(0, 0, kCols - 1, kRows - 1));
    for (const cv::Rect& line : body.lines) EXPECT_TRUE(Covers(merged, line)) << line << " in " << merged;
    EXPECT_GT(merged.y, body.header.y + body.header.height) << merged;
    EXPECT_LT(merged.y + merged.height, body.number.y) << merged;
}

TEST(MainRegion, NoDetectedBodyLeavesBothBodiesEmpty) {
    BodyPage body;
    FixedBody detector{cv::Rect()};
    CImageAlgorithmFindMainRegion region(FIND_ALL_REGIONS);
    cv::Mat lineImage;
    CImageAlgorithmFindMainRegion::TableCellMap cells;
    ASSERT_TRUE(region.Excute(body.page, lineImage, cells));
    EXPECT_EQ(detector.calls, 1);
    EXPECT_EQ(region.GetMainBody(true), cv::Rect(0, 0, 0, 0));
    EXPECT_EQ(region.GetMainBody(false), cv::Rect(0, 0, 0, 0));
    EXPECT_FALSE(region.GetContents().empty());
}

TEST(MainRegion, DetectedBodyIsStretchedOverTheMiddleOfThePage) {
    // a detector body from 30 % to 60 % of the height covers 15 % ... 85 % before matching
    cv::Rect body(100, 300, 400, 300);
    MainRegionSteps::ExpandSmallIntialMainBody(body, cv::Size(707, 1000));
    EXPECT_EQ(body, cv::Rect(100, 150, 400, 700));
    cv::Rect tall(100, 50, 400, 900);  // already covering it: unchanged
    MainRegionSteps::ExpandSmallIntialMainBody(tall, cv::Size(707, 1000));
    EXPECT_EQ(tall, cv::Rect(100, 50, 400, 900));
    cv::Rect unchanged(100, 300, 400, 300);
    MainRegionSteps::ExpandSmallIntialMainBody(unchanged, cv::Size(0, 1000));
    EXPECT_EQ(unchanged, cv::Rect(100, 300, 400, 300));
}

TEST(MainRegion, ShortWideLineIsABlockInTheMiddleBandOnly) {
    struct Case {
        const char* name;
        int top;
        bool block;
    };
    for (const Case& c : {Case{"middle band", 500, true}, Case{"top 10 %", 40, false}}) {
        SCOPED_TRACE(c.name);
        cv::Mat content = cv::Mat::zeros(kRows, kCols, CV_8UC1);
        content(cv::Rect(200, c.top, 150, 6)).setTo(255);  // a line 6 high, 150 wide
        MainRegionSteps steps;
        std::vector<cv::Rect> blocks;
        ASSERT_TRUE(steps.FindContents(content, blocks));
        if (c.block) {
            // the smeared box (9 wider on each side) less 5 on each side
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(blocks[0], cv::Rect(196, c.top, 158, 6));
        } else {
            EXPECT_TRUE(blocks.empty());
        }
    }
}

TEST(MainRegion, BlockAtTheRightBorderIsTheSmearLessItsSpread) {
    cv::Mat page(kRows, kCols, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(500, 400, kCols - 500, 20)).setTo(0);  // ink up to the right border
    CImageAlgorithmFindMainRegion region(FIND_TABLES_AND_CONTENTS);
    cv::Mat lineImage;
    CImageAlgorithmFindMainRegion::TableCellMap cells;
    ASSERT_TRUE(region.Excute(page, lineImage, cells));
    const std::vector<cv::Rect> contents = region.GetContents();
    ASSERT_EQ(contents.size(), 1u);
    // smeared box x 491 .. 706 (cut by the border), block (496, 400, 206, 20), grown by one
    EXPECT_EQ(contents[0], cv::Rect(495, 399, 208, 22));
}

TEST(MainRegion, VerticalTextIsAnalysedTurnedAndMappedBackUnturned) {
    // the same text page twice: lines running across, and turned a quarter clockwise so that
    // they run down the page
    cv::Mat across(kCols, kRows, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 13; ++i)
        Write(across, std::string(kLines[i % 10]) + " " + kLines[(i + 3) % 10], cv::Point(40, 60 + 50 * i),
              0.7);
    cv::Mat down;
    cv::rotate(across, down, cv::ROTATE_90_CLOCKWISE);

    MainRegionSteps flat(FIND_TABLES_AND_CONTENTS), turned(FIND_TABLES_AND_CONTENTS);
    cv::Mat lineImage;
    CImageAlgorithmFindMainRegion::TableCellMap cells;
    ASSERT_TRUE(flat.Excute(across, lineImage, cells));
    ASSERT_TRUE(turned.Excute(down, lineImage, cells));
    EXPECT_FALSE(flat.textVertical);
    EXPECT_TRUE(turned.textVertical);
    EXPECT_EQ(lineImage.size(), down.size());

    const std::vector<cv::Rect> flatBlocks = flat.GetContents();
    ASSERT_EQ(flatBlocks.size(), 13u);
    std::vector<cv::Rect> expected;
    for (const cv::Rect& r : flatBlocks)
        expected.push_back(cv::Rect(down.cols - r.height - r.y, r.x, r.height, r.width));
    EXPECT_EQ(turned.GetContents(), expected);
    for (const cv::Rect& r : turned.GetContents()) EXPECT_GT(r.height, r.width);
}

}  // namespace
