// Page number search on full-size pages (s = 1, grouping gap G = 20) with the stand-in
// page-number classifier, which accepts ink of class 1 and scores it by its green level.
//
// "Digits" are filled rectangles, so the expected group boxes follow from their ink exactly: a
// group reaches G - 1 = 19 pixels beyond its ink on the left and right, and not up or down.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Algorithm.h"
#include "RecognitionPages.h"

namespace {

using recognitionpages::ClassifierInk;
using recognitionpages::Mark;
using recognitionpages::WhitePage;

constexpr int kRows = 3508;
constexpr int kCols = 2479;
constexpr int kReach = 19;  // group box beyond the ink, left and right
const cv::Rect kUntouched(1, 2, 3, 4);

// Group box of one ink rectangle.
cv::Rect GroupOf(const cv::Rect& ink) {
    return cv::Rect(ink.x - kReach, ink.y, ink.width + 2 * kReach, ink.height);
}

cv::Rect Recognize(cv::Mat& page, bool* result = nullptr) {
    cv::Rect rect = kUntouched;
    const bool found = CImageRecognizeTool::RecognizePageNum(page, rect);
    if (result != nullptr) *result = found;
    return rect;
}

// A two-"digit" number with its ink 45 pixels apart in the bottom-right corner region
// (x from 1983, y from 2981).
const cv::Rect kDigitA(2200, 3300, 20, 34);
const cv::Rect kDigitB(2265, 3300, 20, 34);

TEST(RecognitionPageNumber, BlankPageIsSearchedAndRectStaysUntouched) {
    cv::Mat page = WhitePage(kRows, kCols);
    bool result = false;
    EXPECT_EQ(Recognize(page, &result), kUntouched);
    EXPECT_TRUE(result);
}

TEST(RecognitionPageNumber, EmptyOrTooSmallPagesAnswerFalse) {
    for (cv::Mat page : {cv::Mat(), WhitePage(1, 500), WhitePage(500, 1)}) {
        bool result = true;
        EXPECT_EQ(Recognize(page, &result), kUntouched);
        EXPECT_FALSE(result);
    }
}

TEST(RecognitionPageNumber, NumberInTheBottomRightCornerIsFound) {
    cv::Mat page = WhitePage(kRows, kCols);
    const cv::Rect ink(2300, 3300, 20, 34);
    Mark(page, ink, ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(page), GroupOf(ink));
}

TEST(RecognitionPageNumber, InkTheClassifierRejectsIsNotANumber) {
    cv::Mat page = WhitePage(kRows, kCols);
    Mark(page, cv::Rect(2300, 3300, 20, 34), ClassifierInk(0, 0.9f));
    EXPECT_EQ(Recognize(page), kUntouched);
}

// The bottom centre lies between the bottom-left (to 20% of the width) and bottom-right (from
// 80%) regions.
TEST(RecognitionPageNumber, NumberAtTheBottomCentreIsNotSearched) {
    cv::Mat page = WhitePage(kRows, kCols);
    Mark(page, cv::Rect(kCols / 2 - 20, 3300, 20, 34), ClassifierInk(1, 0.9f));
    Mark(page, cv::Rect(kCols / 2 + 10, 3300, 20, 34), ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(page), kUntouched);
}

// Ink 45 pixels apart: the group boxes are 7 pixels apart and touch once the first is widened
// by p = 10, so both digits form one candidate. 60 pixels apart (boxes 22 apart) they stay two
// candidates of equal score, and the later one wins.
TEST(RecognitionPageNumber, FragmentsOfOneNumberAreMerged) {
    cv::Mat page = WhitePage(kRows, kCols);
    Mark(page, kDigitA, ClassifierInk(1, 0.9f));
    Mark(page, kDigitB, ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(page), GroupOf(kDigitA) | GroupOf(kDigitB));

    cv::Mat apart = WhitePage(kRows, kCols);
    const cv::Rect farDigit = kDigitB + cv::Point(15, 0);
    Mark(apart, kDigitA, ClassifierInk(1, 0.9f));
    Mark(apart, farDigit, ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(apart), GroupOf(farDigit));
}

TEST(RecognitionPageNumber, HighestScoreWinsAmongTheLowerCorners) {
    cv::Mat page = WhitePage(kRows, kCols);
    const cv::Rect right(2300, 3300, 20, 34);
    const cv::Rect left(300, 3300, 20, 34);
    Mark(page, right, ClassifierInk(1, 0.7f));
    Mark(page, left, ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(page), GroupOf(left));
}

// Once a lower candidate is accepted, the upper corners are not classified, however well their
// candidate would score; without the lower one the upper one is accepted.
TEST(RecognitionPageNumber, UpperCornersAreSkippedOnceALowerNumberIsAccepted) {
    const cv::Rect lower(2300, 3300, 20, 34);
    const cv::Rect upper(150, 200, 20, 34);
    cv::Mat page = WhitePage(kRows, kCols);
    Mark(page, lower, ClassifierInk(1, 0.7f));
    Mark(page, upper, ClassifierInk(1, 0.95f));
    EXPECT_EQ(Recognize(page), GroupOf(lower));

    cv::Mat upperOnly = WhitePage(kRows, kCols);
    Mark(upperOnly, upper, ClassifierInk(1, 0.95f));
    EXPECT_EQ(Recognize(upperOnly), GroupOf(upper));
}

// A rule in a corner: 150 pixels tall it passes the shape rules (and is taken), 300 pixels tall
// it fails them (h above 170).
TEST(RecognitionPageNumber, TallRulesFailTheShapeRules) {
    struct Case {
        int height;
        bool found;
    };
    for (const Case c : {Case{150, true}, Case{300, false}}) {
        cv::Mat page = WhitePage(kRows, kCols);
        const cv::Rect rule(2300, 3100, 10, c.height);
        Mark(page, rule, ClassifierInk(1, 0.9f));
        const cv::Rect expected = c.found ? GroupOf(rule) : kUntouched;
        EXPECT_EQ(Recognize(page), expected) << c.height;
    }
}

// A group reaching the right edge of the bottom-right region (one column short of the page's
// edge) must stand alone: with a wide band of ink (itself too wide to be a candidate) just above
// it, most ink in its window (one height above to two below its top) is not its own.
TEST(RecognitionPageNumber, GroupsAtTheEdgeMustBeIsolated) {
    const cv::Rect number(kCols - 40, 3300, 20, 34);
    cv::Mat alone = WhitePage(kRows, kCols);
    Mark(alone, number, ClassifierInk(1, 0.9f));
    const int left = number.x - kReach;
    const cv::Rect expected(left, number.y, (kCols - 1) - left, number.height);
    EXPECT_EQ(Recognize(alone), expected);

    cv::Mat crowded = alone.clone();
    Mark(crowded, cv::Rect(2200, number.y - 25, kCols - 2200, 16), ClassifierInk(1, 0.9f));
    EXPECT_EQ(Recognize(crowded), kUntouched);
}

// A grey page is expanded to three channels for the classifier. Grey ink of level 223 is class 1
// (blue 223) at the 0.2 score level (green within 4 of 224): a page number, however unsure.
TEST(RecognitionPageNumber, GreyPageIsExpandedForTheClassifier) {
    cv::Mat page = WhitePage(kRows, kCols, CV_8UC1);
    const cv::Rect ink(2300, 3300, 20, 34);
    Mark(page, ink, cv::Scalar(223));
    EXPECT_EQ(Recognize(page), GroupOf(ink));
}

}  // namespace
