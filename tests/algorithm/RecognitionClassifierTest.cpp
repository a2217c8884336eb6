// Image type and text rotation with the stand-in classifiers steered by coloured marks.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "Algorithm.h"
#include "RecognitionPages.h"
#include "StandInCodes.h"
#include "recognition/RecognitionContext.h"

namespace {

using recognitionpages::ClassifierInk;
using recognitionpages::Mark;
using recognitionpages::WhitePage;

// A page with one classifier mark in its middle.
cv::Mat MarkedPage(int rows, int cols, int cls, float score, int type = CV_8UC3) {
    cv::Mat page = WhitePage(rows, cols, CV_8UC3);
    Mark(page, cv::Rect(cols / 3, rows / 3, cols / 4, rows / 4), ClassifierInk(cls, score));
    if (type == CV_8UC1) cv::cvtColor(page, page, cv::COLOR_BGR2GRAY);
    return page;
}

struct TypeCase {
    const char* name;
    int cls;
    float score;
    int expected;
};

TEST(RecognitionImageType, ConfidentClassesUpToThreeAreAnsweredAndTheRestFoldIntoFour) {
    const TypeCase cases[] = {
        {"class 0 at 0.9", 0, 0.9f, 0},
        {"class 3 at 0.65", 3, 0.65f, 3},
        {"class 2 at exactly 0.6 is not confident", 2, 0.6f, 4},
        {"class 1 at 0.55", 1, 0.55f, 4},
        {"class 4 at 0.95", 4, 0.95f, 4},
        {"class 6 at 0.9", 6, 0.9f, 4},
    };
    for (const TypeCase& c : cases) {
        cv::Mat page = MarkedPage(700, 500, c.cls, c.score);
        EXPECT_EQ(CImageRecognizeTool::RecognizeImageType(page), c.expected) << c.name;
    }
    // No class at all (blank paper): every score 0, so no confident answer.
    cv::Mat blank = WhitePage(700, 500);
    EXPECT_EQ(CImageRecognizeTool::RecognizeImageType(blank), 4);
}

// The boundary case really sits on the boundary: the stand-in answers 0.6 exactly.
TEST(RecognitionImageType, StandInAnswersTheThresholdExactly) {
    const cv::Mat page = MarkedPage(256, 256, 2, 0.6f);
    cv::Mat resized = page;
    const cv::Mat blob =
        cv::dnn::blobFromImage(resized, 0.017f, cv::Size(224, 224),
                               cv::Scalar(232.56367497, 233.57957314, 234.59433003), false, true);
    const cv::Mat scores = RecognitionContext::Instance().ImageTypeClassifier().Forward(blob);
    ASSERT_EQ(scores.total(), static_cast<size_t>(standin::kImageTypeClasses));
    EXPECT_EQ(scores.at<float>(2), 0.6f);
    EXPECT_EQ(scores.at<float>(0), 0.0f);
}

TEST(RecognitionImageType, GreyPageIsClassifiedLikeItsColourPage) {
    // A grey mark has equal channels: class and score follow its one level.
    cv::Mat grey = WhitePage(600, 400, CV_8UC1);
    Mark(grey, cv::Rect(100, 100, 80, 80),
         cv::Scalar(standin::ClassBlue(1)));  // class 1, green 223: score 0.2
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    EXPECT_EQ(CImageRecognizeTool::RecognizeImageType(grey), CImageRecognizeTool::RecognizeImageType(colour));
}

struct RotationCase {
    const char* name;
    int cls;
    float score;
    int expected;
};

TEST(RecognitionTextRotation, ScoresOfAtLeastPointSixCountAndClassFourIsNoAnswer) {
    const RotationCase cases[] = {
        {"class 1 at 0.9", 1, 0.9f, 1},
        {"class 3 at exactly 0.6 counts", 3, 0.6f, 3},
        {"class 2 at 0.55 does not", 2, 0.55f, 0},
        {"class 4 at 0.95 is outside the directions", 4, 0.95f, 0},
    };
    for (const RotationCase& c : cases) {
        for (int type : {CV_8UC3, CV_8UC1}) {
            if (type == CV_8UC1 && c.cls != 0) continue;  // grey marks cannot carry a class and a score apart
            cv::Mat page = MarkedPage(300, 200, c.cls, c.score, type);
            EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(page), c.expected) << c.name;
        }
    }
}

// Bands of the reference page: rows 0-10% are seen only by the whole page, 10-40% by the upper
// window and the whole page, 75-88% only by the lower window (the whole page's top-left
// 512 x 512 square covers rows 0-70%).
struct WindowMarks {
    int top;    // class of the mark in rows 2-8%, -1 for none
    int upper;  // class of the mark in rows 15-35%
    int lower;  // class of the mark in rows 75-88%
};

cv::Mat WindowPage(const WindowMarks& marks) {
    constexpr int kRows = 3508;
    constexpr int kCols = 2479;
    cv::Mat page = WhitePage(kRows, kCols);
    auto band = [&](int cls, double from, double to) {
        if (cls < 0) return;
        Mark(page,
             cv::Rect(kCols / 3, static_cast<int>(kRows * from), kCols / 3,
                      static_cast<int>(kRows * (to - from))),
             ClassifierInk(cls, 0.9f));
    };
    band(marks.top, 0.02, 0.08);
    band(marks.upper, 0.15, 0.35);
    band(marks.lower, 0.75, 0.88);
    return page;
}

// The darkest blue wins, and higher classes are darker: the whole page sees the top and upper
// marks and answers the larger of the two classes.
TEST(RecognitionTextRotation, TwoWindowVote) {
    struct Case {
        const char* name;
        WindowMarks marks;
        int expected;
    };
    const Case cases[] = {
        {"windows agree", {-1, 2, 2}, 2},
        {"windows 1 and 3, whole page 2: the lower window wins", {2, 1, 3}, 3},
        {"windows 1 and 3, whole page 1: the upper window wins", {-1, 1, 3}, 1},
        {"windows 0 and 1, whole page 3: the lower window wins", {3, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        cv::Mat page = WindowPage(c.marks);
        EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(page), c.expected) << c.name;
    }
}

// A 200 x 300 image (60000 pixels) is classified once, whole: a mark in its top 10% rows, which
// neither window would see, decides.
TEST(RecognitionTextRotation, SmallImageIsClassifiedWhole) {
    cv::Mat page = WhitePage(200, 300);
    Mark(page, cv::Rect(100, 2, 100, 15), ClassifierInk(3, 0.9f));
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(page), 3);
}

// On an 800 x 750 page both windows are 600 x 400 regions (from column 75, rows 80 and 320). Each
// is scaled by 512 / 400 = 1.28 to 768 x 512 and only its top-left 512 x 512 is classified, so
// page columns from 75 + 400 = 475 on are not seen.
TEST(RecognitionTextRotation, OnlyTheTopLeftSquareOfAScaledWindowIsClassified) {
    cv::Mat seen = WhitePage(800, 750);
    Mark(seen, cv::Rect(420, 350, 40, 100), ClassifierInk(2, 0.9f));
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(seen), 2);

    cv::Mat unseen = WhitePage(800, 750);
    Mark(unseen, cv::Rect(500, 350, 60, 100), ClassifierInk(2, 0.9f));
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(unseen), 0);
}

TEST(RecognitionTextRotation, LoadedOnFirstUseAndReused) {
    RecognitionContext& context = RecognitionContext::Instance();
    const bool loadedBefore = context.RotationClassifierLoaded();
    const int loadsBefore = context.LazyLoadCount();
    cv::Mat page = MarkedPage(300, 200, 1, 0.9f);
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(page), 1);
    EXPECT_TRUE(context.RotationClassifierLoaded());
    EXPECT_EQ(context.LazyLoadCount(), loadsBefore + (loadedBefore ? 0 : 1));

    NetHolder* first = &context.RotationClassifier();
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(page), 1);
    EXPECT_EQ(&context.RotationClassifier(), first);
    EXPECT_EQ(context.LazyLoadCount(), loadsBefore + (loadedBefore ? 0 : 1));
}

// Extreme shapes do not make the scaled copy explode (a 2 x 40000 sliver would scale to
// 10 million x 512 pixels).
TEST(RecognitionTextRotation, SliversAreAnsweredWithoutHugeCopies) {
    cv::Mat sliver = WhitePage(2, 40000);
    Mark(sliver, cv::Rect(0, 0, 1, 2), ClassifierInk(1, 0.9f));
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(sliver), 1);
    cv::Mat tall = WhitePage(40000, 2);
    EXPECT_EQ(CImageRecognizeTool::RecognizeTextRotation(tall), 0);
}

}  // namespace
