// The region tests of the layout analysis on small drawn images with known answers.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>

#include "internal/ContentTests.h"
#include "internal/InkIntegral.h"

namespace {

using namespace algorithm;

// An all-zero image is blank paper; the tests treat 255 as ink.
cv::Mat Blank(int rows = 100, int cols = 100) { return cv::Mat::zeros(rows, cols, CV_8UC1); }

// Marks every sample of r as ink, so the expected ink counts below are simply the areas of the
// drawn rectangles.
void Ink(cv::Mat& image, const cv::Rect& r) { image(r).setTo(255); }

// The 4 x 3 blob covers columns 5..8 and rows 5..7, which is 12 samples. Clipping Rect(6, 6, 100,
// 100) keeps columns 6..8 and rows 6..7, so 3 x 2 = 6. Rect(-10, -10, 16, 16) ends before column
// and row 6, so it keeps only sample (5, 5). A rectangle starting at x = 40 lies wholly outside
// the 30-wide image.
TEST(InkIntegral, CountsInkSamplesOfClippedRectangles) {
    cv::Mat image = Blank(20, 30);
    Ink(image, cv::Rect(5, 5, 4, 3));
    const InkIntegral ink(image);
    EXPECT_EQ(ink.Count(cv::Rect(0, 0, 30, 20)), 12);
    EXPECT_EQ(ink.Count(cv::Rect(6, 6, 100, 100)), 6);
    EXPECT_EQ(ink.Count(cv::Rect(-10, -10, 16, 16)), 1);
    EXPECT_EQ(ink.Count(cv::Rect(40, 0, 5, 5)), 0);
    EXPECT_EQ(CountInk(image, cv::Rect(6, 6, 100, 100)), 6);
}

// Integral images of 0/255 samples overflow 32 bits on a dark A4 page; counts of ones do not.
TEST(InkIntegral, AllInkA4PageCountsEverySample) {
    // 3508 x 2479 = 8,696,332 samples; summing them as 255 would give 2,217,564,660, above the
    // 32-bit limit of 2,147,483,647.
    const cv::Mat page(3508, 2479, CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(InkIntegral(page).Count(cv::Rect(0, 0, 2479, 3508)), 3508 * 2479);
}

TEST(IsInkIsolated, ComponentAloneOnPaperIsIsolatedUpToThresholdOne) {
    cv::Mat image = Blank();
    const cv::Rect blob(40, 40, 10, 10);
    Ink(image, blob);
    // Only the blob's own 100 samples lie in the window, so the ratio is 100 / 100 and even
    // threshold 1.0 holds.
    for (float threshold : {0.5f, 0.99f, 1.0f}) {
        EXPECT_TRUE(IsInkIsolated(image, blob, 100, 3, 10, 10, threshold)) << threshold;
    }
}

TEST(IsInkIsolated, NeighbourInsideTheReachOnlyCountsAlongTheFlaggedAxis) {
    cv::Mat image = Blank();
    const cv::Rect blob(40, 40, 10, 10);
    Ink(image, blob);
    Ink(image, cv::Rect(55, 40, 10, 10));  // 5 px to the right
    // The blob spans columns 40..49. With extendX = 10 the window reaches column 59 and takes 50
    // of the neighbour's samples, giving 100 / 150 < 0.99. Growing only vertically leaves the
    // neighbour out.
    EXPECT_FALSE(IsInkIsolated(image, blob, 100, kIsolateHorizontally, 10, 10, 0.99f));
    EXPECT_TRUE(IsInkIsolated(image, blob, 100, kIsolateVertically, 10, 10, 0.99f));
    // extendX = 4 stops at column 53, two columns short of the neighbour.
    EXPECT_TRUE(IsInkIsolated(image, blob, 100, kIsolateHorizontally, 4, 10, 0.99f));
    // n / m = 100 / 150 of the ink in the window that reaches half the neighbour.
    EXPECT_TRUE(IsInkIsolated(image, blob, 100, kIsolateHorizontally, 10, 0, 0.66f));
    // 100 / 150 = 0.667 lies between 0.66 and 0.67, which pins the comparison to the exact ratio.
    EXPECT_FALSE(IsInkIsolated(image, blob, 100, kIsolateHorizontally, 10, 0, 0.67f));
}

// A window cut at the top keeps its full extent below: ink up to 2 x extendY under R counts.
TEST(IsInkIsolated, WindowCutAtTheTopKeepsItsExtent) {
    cv::Mat image = Blank();
    // The blob sits on the top edge, so rows taken off above are added below. With extendY = 5 the
    // window is 10 + 2 x 5 = 20 rows; with extendY = 3 it is 16 rows.
    const cv::Rect blob(40, 0, 10, 10);
    Ink(image, blob);
    Ink(image, cv::Rect(40, 17, 10, 2));  // rows 17 and 18: beyond R grown by 5, inside its kept extent
    EXPECT_FALSE(IsInkIsolated(image, blob, 100, kIsolateVertically, 0, 5, 0.99f));  // window rows 0..19
    EXPECT_TRUE(IsInkIsolated(image, blob, 100, kIsolateVertically, 0, 3, 0.99f));   // window rows 0..15
}

TEST(IsInkIsolated, EmptyWindowsAndInklessNeighbourhoods) {
    cv::Mat image = Blank();
    // The image holds no ink, so any window's count is zero.
    EXPECT_FALSE(IsInkIsolated(image, cv::Rect(200, 200, 5, 5), 10, 3, 1, 1, 0.5f));  // clipped to nothing
    EXPECT_TRUE(IsInkIsolated(image, cv::Rect(10, 10, 5, 5), 10, 3, 1, 1, 0.5f));     // n / 0 = +inf
    EXPECT_FALSE(IsInkIsolated(image, cv::Rect(10, 10, 5, 5), 0, 3, 1, 1, 0.5f));     // 0 / 0
    // An empty image and a zero-width rectangle both give false, whatever the count and threshold.
    EXPECT_FALSE(IsInkIsolated(cv::Mat(), cv::Rect(10, 10, 5, 5), 10, 3, 1, 1, 0.5f));
    EXPECT_FALSE(IsInkIsolated(image, cv::Rect(10, 10, 0, 5), 10, 3, 1, 1, 0.5f));
}

TEST(IsRegionIsolated, CountsInkOnlyForRectanglesStrictlyInside) {
    cv::Mat image = Blank();
    Ink(image, cv::Rect(40, 40, 10, 10));
    // The passed count is 0, yet the answer is true, so for a strictly inside rectangle the blob's
    // 100 ink samples are counted instead.
    EXPECT_TRUE(IsRegionIsolated(image, cv::Rect(40, 40, 10, 10), 0, 0.99f));
    // Touching the right border: the passed count is kept, and 0 gives false.
    Ink(image, cv::Rect(90, 40, 10, 10));
    // 90 + 10 = 100 reaches the image edge, so the rectangle is not strictly inside.
    EXPECT_FALSE(IsRegionIsolated(image, cv::Rect(90, 40, 10, 10), 0, 0.5f));
    EXPECT_TRUE(IsRegionIsolated(image, cv::Rect(90, 40, 10, 10), 100, 0.99f));
    // x < 0 is not strictly inside either.
    Ink(image, cv::Rect(0, 80, 5, 5));
    EXPECT_FALSE(IsRegionIsolated(image, cv::Rect(-1, 80, 6, 5), 0, 0.5f));
    // A neighbour within R's own width counts.
    Ink(image, cv::Rect(52, 40, 5, 10));
    // The neighbour at columns 52..56 is 2 px from the blob and within its width of 10. That gives
    // 100 / 150, below 0.99.
    EXPECT_FALSE(IsRegionIsolated(image, cv::Rect(40, 40, 10, 10), 0, 0.99f));
}

TEST(IsDominantInRegion, SizeSharesAndInkShare) {
    cv::Mat image = Blank();
    Ink(image, cv::Rect(10, 10, 20, 20));
    const cv::Rect q(10, 10, 50, 50);
    // Q holds 50 x 50 samples, so the shares below are R's width and height divided by 50.
    EXPECT_TRUE(IsDominantInRegion(image, q, q, 0, 0.9f));
    EXPECT_TRUE(IsDominantInRegion(image, cv::Rect(10, 10, 21, 8), q, 0, 0.9f));   // 0.42 x 0.16
    EXPECT_TRUE(IsDominantInRegion(image, cv::Rect(10, 10, 8, 21), q, 0, 0.9f));   // 0.16 x 0.42
    // 20 / 50 = 0.4 and 7 / 50 = 0.14. Neither share exceeds 0.4, while a single share of 0.42
    // above sufficed.
    EXPECT_FALSE(IsDominantInRegion(image, cv::Rect(10, 10, 20, 7), q, 0, 0.9f));  // 0.4 is not > 0.4
    // Small R with most of Q's ink: 380 of 400.
    EXPECT_TRUE(IsDominantInRegion(image, cv::Rect(10, 10, 5, 5), q, 380, 0.9f));
    EXPECT_FALSE(IsDominantInRegion(image, cv::Rect(10, 10, 5, 5), q, 350, 0.9f));
    // Q reaching the border is not strictly inside: no ink share.
    EXPECT_FALSE(IsDominantInRegion(image, cv::Rect(10, 10, 5, 5), cv::Rect(10, 10, 90, 50), 380, 0.9f));
    // A zero-width R fails even with a large ink share.
    EXPECT_FALSE(IsDominantInRegion(image, cv::Rect(10, 10, 0, 5), q, 380, 0.9f));
}

TEST(IsNearImageBorder, CentreInTheOuterBandWithHalvesRoundedAway) {
    struct Case {
        const char* name;
        cv::Rect r;
        float band;
        bool expected;
    };
    // Page 1000 x 800; band 0.0625: round(62.5) = 63 and round(937.5) = 938 across, round(50) and
    // round(750) down.
    const Case cases[] = {
        {"centre on the left limit", cv::Rect(60, 400, 6, 2), 0.0625f, true},    // cx = 63
        {"centre just inside", cv::Rect(61, 400, 6, 2), 0.0625f, false},         // cx = 64
        {"centre on the right limit", cv::Rect(935, 400, 6, 2), 0.0625f, true},  // cx = 938
        {"centre near the bottom", cv::Rect(500, 748, 2, 5), 0.0625f, true},     // cy = 750
        {"page middle", cv::Rect(480, 380, 40, 40), 0.0625f, false},
        {"band zero", cv::Rect(0, 0, 2, 2), 0.0f, false},
        {"band one", cv::Rect(0, 0, 2, 2), 1.0f, false},
        {"no width", cv::Rect(0, 0, 0, 2), 0.1f, false},
    };
    // The centre is x + w / 2 and y + h / 2 with integer halves; e.g. 60 + 6 / 2 = 63 meets the
    // rounded left limit 63. A band of 0 or 1 and a zero-width rectangle all give false.
    for (const Case& c : cases)
        EXPECT_EQ(IsNearImageBorder(c.r, cv::Size(1000, 800), c.band), c.expected) << c.name;
    // A page of zero width gives false.
    EXPECT_FALSE(IsNearImageBorder(cv::Rect(0, 0, 2, 2), cv::Size(0, 800), 0.1f));
}

// Replaces the OCR reader with fixed answers for the duration of a test.
class FixedReading {
public:
    // ReplaceSingleWordReader hands back the reader it displaces, and the destructor puts it back.
    // Nested objects, as in the failed-reading test, therefore restore in reverse order of
    // construction. The lambda captures this, so the counters below are updated on the live
    // object.
    FixedReading(std::string text, int confidence, bool ok = true) {
        previous_ = ReplaceSingleWordReader(
            [this, text, confidence, ok](const cv::Mat& image, std::string& out, int& conf) {
                ++calls;
                // Records what the reader was given, so tests can check the crop's size and its
                // top-left sample.
                lastSize = image.size();
                lastCorner = image.at<uchar>(0, 0);
                // A failed reading returns before out and conf are written.
                if (!ok) return false;
                out = text;
                conf = confidence;
                return true;
            });
    }
    ~FixedReading() { ReplaceSingleWordReader(previous_); }
    int calls = 0;
    cv::Size lastSize;
    // Stays -1 until the reader is first called.
    int lastCorner = -1;

private:
    SingleWordReader previous_;
};

TEST(IsTextContent, AnswersFromTheReading) {
    struct Case {
        const char* name;
        std::string text;
        int confidence;
        bool strict;
        bool thin;
        bool expected;
    };
    const Case cases[] = {
        {"strict digit", "7", 60, true, false, true},
        {"strict letter", "A", 60, true, false, false},
        {"loose letter", "A", 60, false, false, true},
        {"loose sure reading of anything", "#", 95, false, false, true},
        {"strict sure reading of a symbol", "#", 95, true, false, false},
        {"loose symbol", "=", 60, false, false, true},
        {"loose other mark", "#", 60, false, false, false},
        {"strict thin stroke accepted", "|", 60, true, true, true},
        {"strict thin stroke not accepted", "|", 60, true, false, false},
        {"below the minimum confidence", "7", 39, false, false, false},
        {"only white space", " \n", 99, false, false, false},
        {"empty", "", 99, false, false, false},
        {"non-ASCII letter", "\xc3\xa9", 60, false, false, false},
    };
    // The reader's answer is fixed, so the image content does not affect these cases; only the
    // rectangle's placement inside the image must pass.
    cv::Mat grey(50, 50, CV_8UC1, cv::Scalar(255));
    for (const Case& c : cases) {
        // Each case installs its own reading and restores the previous reader at the end of the
        // iteration.
        FixedReading reading(c.text, c.confidence);
        EXPECT_EQ(IsTextContent(grey, cv::Rect(10, 10, 20, 15), c.strict, c.thin, 40.0f), c.expected)
            << c.name;
    }
}

TEST(IsTextContent, ReadsTheCropInAWhiteFrame) {
    cv::Mat grey(50, 50, CV_8UC1, cv::Scalar(0));
    FixedReading reading("7", 80);
    // The reading of 80 meets the minimum confidence of 70.
    EXPECT_TRUE(IsTextContent(grey, cv::Rect(10, 10, 20, 15), true, false, 70.0f));
    // The 20 x 15 crop with 3 white samples on each side gives 26 x 21. The corner reads 255
    // although the source image is all black.
    EXPECT_EQ(reading.lastSize, cv::Size(26, 21));
    EXPECT_EQ(reading.lastCorner, 255);
}

TEST(IsTextContent, RectanglesNotStrictlyInsideAndFailedReadings) {
    cv::Mat grey(50, 50, CV_8UC1, cv::Scalar(255));
    FixedReading reading("7", 80);
    EXPECT_FALSE(IsTextContent(grey, cv::Rect(-1, 10, 20, 15), false, false, 40.0f));
    EXPECT_FALSE(
        IsTextContent(grey, cv::Rect(30, 10, 20, 15), false, false, 40.0f));  // reaches the right edge
    EXPECT_FALSE(IsTextContent(cv::Mat(), cv::Rect(1, 1, 2, 2), false, false, 40.0f));
    // All three rectangles are refused before the reader is called.
    EXPECT_EQ(reading.calls, 0);
    FixedReading failing("7", 80, false);
    EXPECT_FALSE(IsTextContent(grey, cv::Rect(10, 10, 20, 15), false, false, 40.0f));
    // The failing reader sits on top of the first one, so it alone is called.
    EXPECT_EQ(failing.calls, 1);
}

TEST(IsTextContent, NoReaderMeansNoText) {
    cv::Mat grey(50, 50, CV_8UC1, cv::Scalar(255));
    // A null reader means no reading can happen at all.
    const SingleWordReader previous = ReplaceSingleWordReader(nullptr);
    EXPECT_FALSE(IsTextContent(grey, cv::Rect(10, 10, 20, 15), false, false, 40.0f));
    ReplaceSingleWordReader(previous);
}

// A blob of w x h with the first `filled` samples (row by row) inked.
cv::Mat FilledBlob(int w, int h, int filled, cv::Rect& where) {  // column by column
    cv::Mat image = Blank(h + 20, w + 20);
    where = cv::Rect(10, 10, w, h);
    for (int k = 0; k < filled; ++k) image.at<uchar>(10 + (k % h), 10 + k / h) = 255;
    return image;
}

TEST(IsNonCharacterShape, WorkedExamples) {
    cv::Rect r;
    cv::Mat tall = FilledBlob(10, 50, 500, r);
    // A fully filled 10 x 50 blob has a width-to-height ratio of 10 / 50 = 0.2.
    EXPECT_TRUE(IsNonCharacterShape(tall, r, 500, 0.5f));  // aspect 0.2
    // 20 x 20 filled to 65 % with ink in every row and column (13 of 20 samples per row).
    cv::Mat blob = Blank(40, 40);
    const cv::Rect square(10, 10, 20, 20);
    int n = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x + y * 7) % 20 < 13) {
                blob.at<uchar>(10 + y, 10 + x) = 255;
                ++n;
            }
    ASSERT_EQ(n, 260);
    EXPECT_FALSE(IsNonCharacterShape(blob, square, n, 0.5f));
    EXPECT_TRUE(IsNonCharacterShape(blob, square, n, 0.8f));
    // A count of 0 gives false even where the same image gave true at 0.8.
    EXPECT_FALSE(IsNonCharacterShape(blob, square, 0, 0.8f));
}

TEST(IsNonCharacterShape, SparseAndThinInk) {
    cv::Mat image = Blank(40, 40);
    const cv::Rect r(10, 10, 20, 20);
    image.row(15).colRange(10, 30).setTo(255);  // one inked row
    // 20 inked samples of 400 is a density of 0.05.
    EXPECT_TRUE(IsNonCharacterShape(image, r, 20, 0.5f));
    cv::Mat ring = Blank(40, 40);
    cv::rectangle(ring, r, cv::Scalar(255), 1);  // a glyph-like outline, density 76 / 400
    // A 1-px outline of a 20 x 20 square has 4 x 20 - 4 = 76 samples.
    EXPECT_FALSE(IsNonCharacterShape(ring, r, 76, 0.5f));
}

TEST(IsAtPageNumPosition, BandsOfThePage) {
    const cv::Rect r(0, 0, 10, 10);
    // On a 1000 x 1000 page, the tests accept centres near the bottom at x = 500, 100 and 900, and
    // reject x = 300 and y = 880.
    EXPECT_TRUE(IsAtPageNumPosition(r, cv::Point2d(500, 930), 1000, 1000));
    EXPECT_FALSE(IsAtPageNumPosition(r, cv::Point2d(300, 930), 1000, 1000));
    EXPECT_TRUE(IsAtPageNumPosition(r, cv::Point2d(100, 900), 1000, 1000));
    EXPECT_TRUE(IsAtPageNumPosition(r, cv::Point2d(900, 900), 1000, 1000));
    EXPECT_FALSE(IsAtPageNumPosition(r, cv::Point2d(500, 880), 1000, 1000));  // bounds exclusive
    EXPECT_FALSE(IsAtPageNumPosition(r, cv::Point2d(5, 9), 9, 10));           // page too small
    EXPECT_FALSE(IsAtPageNumPosition(cv::Rect(0, 0, 0, 10), cv::Point2d(500, 930), 1000, 1000));
}

// The integral form answers as the live form on random images and rectangles.
TEST(ContentTests, IntegralAndLiveFormsAgree) {
    // The fixed seed makes every run draw the same 500 cases.
    std::mt19937 rng(5);
    cv::Mat image(80, 120, CV_8UC1);
    // The upper bound of randu is exclusive, so each sample is 0 or 1; the next line turns them
    // into 0 / 255.
    cv::randu(image, 0, 2);
    image *= 255;
    const InkIntegral ink(image);
    // The ranges include rectangles off the 120 x 80 image, zero and negative sizes, and negative
    // counts.
    std::uniform_int_distribution<int> pos(-10, 110), size(-2, 40), amount(-5, 500);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    for (int k = 0; k < 500; ++k) {
        const cv::Rect r(pos(rng), pos(rng), size(rng), size(rng));
        const cv::Rect q(pos(rng), pos(rng), size(rng), size(rng));
        const int n = amount(rng);
        const float t = share(rng);
        // The flags cycle through 0..3, so every combination is checked.
        const int flags = k % 4;
        // Integer division truncates, so -2 / 3 and -1 / 3 give 0 and the extents range over
        // 0..13.
        const int extendX = size(rng) / 3, extendY = size(rng) / 3;
        // ASSERT stops at the first case where the two forms disagree.
        ASSERT_EQ(IsInkIsolated(image, r, n, flags, extendX, extendY, t),
                  IsInkIsolated(ink, r, n, flags, extendX, extendY, t));
        ASSERT_EQ(IsRegionIsolated(image, r, n, t), IsRegionIsolated(ink, r, n, t));
        ASSERT_EQ(IsDominantInRegion(image, r, q, n, t), IsDominantInRegion(ink, r, q, n, t));
        ASSERT_EQ(IsNonCharacterShape(image, r, n, t), IsNonCharacterShape(ink, r, n, t));
    }
}

}  // namespace
