// Stamp, illustration, main-body and handwriting detection with the stand-in detectors, whose
// detection rows are chosen by the darkest green sample (StandInCodes.h). Pages are 1400 x 1000
// (portrait) or 1000 x 1400 (landscape); the expected boxes follow from the scenario fractions.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "Algorithm.h"
#include "RecognitionPages.h"
#include "StandInCodes.h"

namespace {

using recognitionpages::Mark;
using recognitionpages::ScenarioInk;
using recognitionpages::WhitePage;

// A page whose detectors answer scenario s (a small mark in its upper left).
cv::Mat ScenarioPage(int rows, int cols, int scenario, int type = CV_8UC3) {
    cv::Mat page = WhitePage(rows, cols, type);
    Mark(page, cv::Rect(40, 40, 60, 60), ScenarioInk(scenario));
    return page;
}

// Quadrilateral from its top-left and bottom-right corners (inclusive).
cv::Mat Quad(int left, int top, int right, int bottom) {
    cv::Mat q(4, 1, CV_32SC2);
    q.at<cv::Vec2i>(0) = cv::Vec2i(left, top);
    q.at<cv::Vec2i>(1) = cv::Vec2i(right, top);
    q.at<cv::Vec2i>(2) = cv::Vec2i(right, bottom);
    q.at<cv::Vec2i>(3) = cv::Vec2i(left, bottom);
    return q;
}

void ExpectQuads(const std::vector<cv::Mat>& found, const std::vector<cv::Mat>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        ASSERT_EQ(found[i].type(), CV_32SC2);
        ASSERT_EQ(found[i].rows, 4);
        ASSERT_EQ(found[i].cols, 1);
        EXPECT_EQ(cv::norm(found[i], expected[i], cv::NORM_INF), 0.0)
            << "quad " << i << ": " << found[i].reshape(1, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Stamps and illustrations
// ---------------------------------------------------------------------------------------------

// Box (0.25, 0.25)-(0.5, 0.5): portrait pages widen it by 40 and heighten it by 20, landscape
// pages the other way round.
TEST(RecognitionStamp, BoxesAreWidenedByPageOrientation) {
    std::vector<cv::Mat> found;
    cv::Mat portrait = ScenarioPage(1400, 1000, standin::stamp::kOneBox);
    ASSERT_TRUE(CImageRecognizeTool::RecognizeStamp(portrait, found));
    ExpectQuads(found, {Quad(250, 350, 250 + 290 - 1, 350 + 370 - 1)});

    cv::Mat landscape = ScenarioPage(1000, 1400, standin::stamp::kOneBox);
    ASSERT_TRUE(CImageRecognizeTool::RecognizeStamp(landscape, found));
    ExpectQuads(found, {Quad(350, 250, 350 + 370 - 1, 250 + 290 - 1)});
}

// Box (0.9, 0.1)-(1.0, 0.2) on a 1000-wide page: x1 = 900 and the widened width would pass the
// edge, so W = 1000 - 900 - 1 and the right-hand corners lie at column 998.
TEST(RecognitionStamp, BoxPastTheRightEdgeIsCut) {
    std::vector<cv::Mat> found;
    cv::Mat page = ScenarioPage(1400, 1000, standin::stamp::kRightEdge);
    ASSERT_TRUE(CImageRecognizeTool::RecognizeStamp(page, found));
    ExpectQuads(found, {Quad(900, 140, 998, 140 + 160 - 1)});
}

// Rows: class 1 at 0.6 exactly (not above the threshold), class 2 at 0.9, then two class 1 rows
// above 0.6, listed in the detector's order.
TEST(RecognitionStamp, OnlyClassOneAboveThresholdIsListed) {
    std::vector<cv::Mat> found;
    cv::Mat page = ScenarioPage(1400, 1000, standin::stamp::kThresholds);
    ASSERT_TRUE(CImageRecognizeTool::RecognizeStamp(page, found));
    ExpectQuads(found,
                {Quad(500, 700, 500 + 140 - 1, 700 + 160 - 1), Quad(700, 980, 700 + 140 - 1, 980 + 160 - 1)});
}

TEST(RecognitionStamp, BlankPageFindsNothingEmptyPageFails) {
    std::vector<cv::Mat> found(3);
    cv::Mat blank = WhitePage(1400, 1000, CV_8UC1);
    EXPECT_TRUE(CImageRecognizeTool::RecognizeStamp(blank, found));
    EXPECT_TRUE(found.empty());

    found.resize(2);
    cv::Mat empty;
    EXPECT_FALSE(CImageRecognizeTool::RecognizeStamp(empty, found));
    EXPECT_TRUE(found.empty());
}

TEST(RecognitionIllustration, NoModelMeansFalseAndAnEmptyList) {
    std::vector<cv::Mat> found(2);
    cv::Mat page = ScenarioPage(1400, 1000, standin::stamp::kOneBox);
    EXPECT_FALSE(CImageRecognizeTool::RecognizeIllustrationr(page, found));
    EXPECT_TRUE(found.empty());
}

// ---------------------------------------------------------------------------------------------
// Main body (1400 x 1000 portrait page: half sizes 500 and 700)
// ---------------------------------------------------------------------------------------------

struct BodyCase {
    const char* name;
    int scenario;  // -1: blank page
    cv::Rect expected;
};

TEST(RecognitionMainBody, BodyBoxesAndMarginObjects) {
    const BodyCase cases[] = {
        {"blank page: no body, the whole page", -1, cv::Rect(0, 0, 999, 1399)},
        {"rows below 0.2 or of other classes: the whole page", standin::mainbody::kNothing,
         cv::Rect(0, 0, 999, 1399)},
        // (200, 280, 301, 421) | (400, 420, 401, 561); the class 1 row at 0.2 exactly is ignored.
        {"class 1 boxes united", standin::mainbody::kUnion, cv::Rect(200, 280, 601, 701)},
        // Body (300, 420, 401, 561); a tall object (50, 420, 51, 561) left of it moves the left
        // edge to 101; a wide one (300, 1190, 401, 71) below moves the bottom edge to 1190; an
        // object overlapping the body is ignored.
        {"left and bottom margin objects", standin::mainbody::kLeftBottom, cv::Rect(101, 420, 600, 770)},
        // Body (100, 280, 501, 981); a tall object at x = 850 moves the right edge there, a wide
        // one (200, 28, 601, 43) above moves the top edge to 71.
        {"right and top margin objects", standin::mainbody::kRightTop, cv::Rect(100, 71, 750, 1190)},
        // Inverted rows give no box: the body is the valid class 1 box alone, and the inverted
        // class 2 row does not pull its top edge to the page edge.
        {"inverted rows are ignored", standin::mainbody::kInverted, cv::Rect(200, 420, 301, 421)},
        // (0.5, 0.5)-(1, 1): cut one pixel short of the right and bottom edges.
        {"box past the edges", standin::mainbody::kPastEdge, cv::Rect(500, 700, 499, 699)},
    };
    for (const BodyCase& c : cases) {
        cv::Mat page = c.scenario < 0 ? WhitePage(1400, 1000) : ScenarioPage(1400, 1000, c.scenario);
        EXPECT_EQ(CImageRecognizeTool::RecognizeMainBody(page), c.expected) << c.name;
    }
}

TEST(RecognitionMainBody, GreyPageIsExpanded) {
    cv::Mat page = ScenarioPage(1400, 1000, standin::mainbody::kUnion, CV_8UC1);
    EXPECT_EQ(CImageRecognizeTool::RecognizeMainBody(page), cv::Rect(200, 280, 601, 701));
}

// ---------------------------------------------------------------------------------------------
// Handwriting (1400 x 1000 grey pages, size factor t = 1000 / 2479: joining width 2u + 3 = 27)
// ---------------------------------------------------------------------------------------------

// A wavy stroke, as handwriting is: no straight run long enough to count as a ruled line.
void DrawScribble(cv::Mat& page, cv::Point start, int length, const cv::Scalar& ink) {
    std::vector<cv::Point> points;
    for (int x = 0; x <= length; x += 2) {
        points.emplace_back(start.x + x, start.y + static_cast<int>(std::lround(15.0 * std::sin(x * 0.16))));
    }
    cv::polylines(page, points, false, ink, 3, cv::LINE_8);
}

// The proposal of a lone ink group: the dilated component (13 pixels wider on each side, 4
// higher above and below) with the horizontal growth taken back as specified: x + 6, width - 13.
cv::Rect ProposalOf(const cv::Mat& page) {
    cv::Mat ink = page < 128;
    const cv::Rect box = cv::boundingRect(ink);
    return cv::Rect(box.x - 13 + 6, box.y - 4, box.width + 26 - 13, box.height + 8);
}

// Box of a detection row inside a block, converted as on a portrait page and moved to the page.
cv::Mat BlockQuad(const cv::Rect& block, float left, float top, float right, float bottom) {
    const int x1 = static_cast<int>(std::lround(block.width * left));
    const int y1 = static_cast<int>(std::lround(block.height * top));
    int w = static_cast<int>(std::lround(block.width * right)) - x1 + 40;
    if (x1 + w >= block.width) w = block.width - x1 - 1;
    int h = static_cast<int>(std::lround(block.height * bottom)) - y1 + 20;
    if (y1 + h >= block.height) h = block.height - y1 - 1;
    return Quad(block.x + x1, block.y + y1, block.x + x1 + w - 1, block.y + y1 + h - 1);
}

TEST(RecognitionHandwriting, OverlappingDetectionsAreReportedOnceWithTheLargerBox) {
    cv::Mat page = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(page, cv::Point(200, 300), 400, ScenarioInk(standin::handwriting::kSmallThenLarge));
    const cv::Rect block = ProposalOf(page);
    std::vector<cv::Mat> found;
    ASSERT_TRUE(CImageRecognizeTool::RecognizeHandWritten(page, found));
    // A box, then a larger one over more than 80% of it: the earlier entry takes the larger
    // corners. The separate third box is listed after it.
    ExpectQuads(found,
                {BlockQuad(block, 0.15f, 0.15f, 0.55f, 0.55f), BlockQuad(block, 0.7f, 0.7f, 0.9f, 0.9f)});

    cv::Mat reverse = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(reverse, cv::Point(200, 300), 400, ScenarioInk(standin::handwriting::kLargeThenSmall));
    ASSERT_TRUE(CImageRecognizeTool::RecognizeHandWritten(reverse, found));
    ExpectQuads(found, {BlockQuad(ProposalOf(reverse), 0.1f, 0.1f, 0.6f, 0.6f)});
}

TEST(RecognitionHandwriting, RowsAtThresholdOrOfOtherClassesAreNotListed) {
    cv::Mat page = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(page, cv::Point(200, 300), 400, ScenarioInk(standin::handwriting::kRejected));
    std::vector<cv::Mat> found(1);
    EXPECT_TRUE(CImageRecognizeTool::RecognizeHandWritten(page, found));
    EXPECT_TRUE(found.empty());
}

// Proposals more than 1200 rows apart go to the detector as separate blocks, each answered in its
// own coordinates; closer ones form one block.
TEST(RecognitionHandwriting, DistantProposalsFormSeparateBlocks) {
    const cv::Scalar ink = ScenarioInk(standin::handwriting::kWholeBlock);
    cv::Mat upper = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(upper, cv::Point(150, 100), 300, ink);
    cv::Mat lower = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(lower, cv::Point(500, 1320), 300, ink);
    const cv::Rect upperBlock = ProposalOf(upper);
    const cv::Rect lowerBlock = ProposalOf(lower);

    cv::Mat page = cv::min(upper, lower);
    std::vector<cv::Mat> found;
    ASSERT_TRUE(CImageRecognizeTool::RecognizeHandWritten(page, found));
    ExpectQuads(found, {BlockQuad(upperBlock, 0, 0, 1, 1), BlockQuad(lowerBlock, 0, 0, 1, 1)});

    cv::Mat near = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(near, cv::Point(150, 100), 300, ink);
    DrawScribble(near, cv::Point(500, 700), 300, ink);
    ASSERT_TRUE(CImageRecognizeTool::RecognizeHandWritten(near, found));
    cv::Mat nearUpper = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(nearUpper, cv::Point(150, 100), 300, ink);
    cv::Mat nearLower = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(nearLower, cv::Point(500, 700), 300, ink);
    ExpectQuads(found, {BlockQuad(ProposalOf(nearUpper) | ProposalOf(nearLower), 0, 0, 1, 1)});
}

// A wavy "U": two tall arms joined at the bottom, one ink group tall enough to start a block.
void DrawWavyU(cv::Mat& page, const cv::Rect& area, const cv::Scalar& ink) {
    std::vector<cv::Point> points;
    auto wave = [](int t) { return static_cast<int>(std::lround(15.0 * std::sin(t * 0.16))); };
    for (int y = 0; y <= area.height; y += 2) points.emplace_back(area.x + wave(y), area.y + y);
    for (int x = 0; x <= area.width; x += 2) points.emplace_back(area.x + x, area.br().y + wave(x));
    for (int y = area.height; y >= 0; y -= 2) points.emplace_back(area.br().x + wave(y), area.y + y);
    cv::polylines(page, points, false, ink, 3, cv::LINE_8);
}

// A scribble between the arms of a tall "U", reaching 4 rows above the arms. Sorted by bottom
// edge, the "U" ends more than 1200 rows below the scribble's top, so it starts a second block
// that covers most of the first. The detector answers each block with a box over the whole
// block; the first box lies for more than 80% in the second, so one box is reported: the
// second, larger one (one block for both would have given the 4 rows taller union).
TEST(RecognitionHandwriting, DetectionsOfNeighbouringBlocksOverlappingAreReportedOnce) {
    const cv::Scalar ink = ScenarioInk(standin::handwriting::kWholeBlock);
    const cv::Rect uArea(200, 100, 600, 1250);
    cv::Mat arms = WhitePage(1400, 1000, CV_8UC1);
    DrawWavyU(arms, uArea, ink);
    cv::Mat scribble = WhitePage(1400, 1000, CV_8UC1);
    DrawScribble(scribble, cv::Point(400, uArea.y + 11), 200, ink);
    const cv::Rect secondBlock = ProposalOf(arms);
    const cv::Rect firstBlock = ProposalOf(scribble);
    ASSERT_LT(firstBlock.y, secondBlock.y);  // the blocks differ: one block would be their union
    ASSERT_GT((firstBlock & secondBlock).area(), firstBlock.area() * 8 / 10);

    cv::Mat page = cv::min(arms, scribble);
    std::vector<cv::Mat> found;
    ASSERT_TRUE(CImageRecognizeTool::RecognizeHandWritten(page, found));
    ExpectQuads(found, {BlockQuad(secondBlock, 0, 0, 1, 1)});
}

TEST(RecognitionHandwriting, PagesWithoutCandidatesAnswerFalse) {
    std::vector<cv::Mat> found(1);
    cv::Mat empty;
    EXPECT_FALSE(CImageRecognizeTool::RecognizeHandWritten(empty, found));
    EXPECT_TRUE(found.empty());

    cv::Mat blank = WhitePage(1400, 1000, CV_8UC1);
    EXPECT_FALSE(CImageRecognizeTool::RecognizeHandWritten(blank, found));

    // Only printed ruled lines, longer than the Hough minimum length: removed, nothing is left.
    cv::Mat ruled = WhitePage(1400, 1000, CV_8UC1);
    for (int y = 150; y < 1300; y += 60) {
        cv::line(ruled, cv::Point(100, y), cv::Point(900, y), cv::Scalar(0), 2, cv::LINE_8);
    }
    EXPECT_FALSE(CImageRecognizeTool::RecognizeHandWritten(ruled, found));
    EXPECT_TRUE(found.empty());

    // Specks too small for a text line are painted out as well.
    cv::Mat specks = WhitePage(1400, 1000, CV_8UC1);
    for (int i = 0; i < 20; ++i)
        Mark(specks, cv::Rect(100 + 40 * i, 400 + 30 * (i % 5), 3, 3), cv::Scalar(0));
    EXPECT_FALSE(CImageRecognizeTool::RecognizeHandWritten(specks, found));
}

}  // namespace
