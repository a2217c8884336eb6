// Statistics and predicates of CImageAlgorithmCommon on small synthetic images with known answers.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "common/CImageAlgorithmCommon.h"

namespace {

// Opens the protected entropy criterion for the tests.
class EntropyProbe : public CImageAlgorithmCommon {
public:
    using CImageAlgorithmCommon::CalculateEntropy;
};

cv::Mat Grey(int rows, int cols, int level) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(level)); }

// An image whose element values must come through a call untouched, to check "outputs untouched".
cv::Mat Sentinel() { return cv::Mat(3, 4, CV_8UC1, cv::Scalar(7)); }

void ExpectSentinel(const cv::Mat& map, const uchar* originalData) {
    EXPECT_EQ(map.data, originalData);
    ASSERT_EQ(map.size(), cv::Size(4, 3));
    EXPECT_EQ(cv::countNonZero(map != 7), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GetMainPixelValue
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsMainPixel, ReturnsTheMostFrequentLevelOfTheRedFirstGreyCopy) {
    struct Case {
        std::string name;
        cv::Mat image;
        int expected;
    };
    cv::Mat halfAndHalf = Grey(10, 10, 0);
    halfAndHalf(cv::Rect(5, 0, 5, 10)).setTo(255);
    cv::Mat mostlyLight = Grey(10, 10, 10);
    mostlyLight(cv::Rect(0, 0, 6, 10)).setTo(200);  // 60 samples of 200, 40 of 10
    // Pure stored first channel (255, 0, 0): red-first grey is 0.299 x 255 = 76.2 -> 76, the
    // blue-first weighting would give 0.114 x 255 = 29.1 -> 29.
    cv::Mat firstChannel(8, 8, CV_8UC3, cv::Scalar(255, 0, 0));
    // Stored (0, 0, 255): red-first 0.114 x 255 = 29.1 -> 29 (blue-first would be 76). It covers
    // 40 of 64 pixels; the other 24 are (255, 0, 0) -> 76.
    cv::Mat mixed(8, 8, CV_8UC3, cv::Scalar(0, 0, 255));
    mixed(cv::Rect(0, 0, 3, 8)).setTo(cv::Scalar(255, 0, 0));

    const std::vector<Case> cases = {
        {"empty", cv::Mat(), 0},
        {"uniform 37", Grey(4, 5, 37), 37},
        {"tie 0 and 255: lowest wins", halfAndHalf, 0},
        {"majority 200", mostlyLight, 200},
        {"colour, first channel only", firstChannel, 76},
        {"colour, third channel majority", mixed, 29},
    };
    for (const Case& c : cases) {
        cv::Mat image = c.image;
        EXPECT_EQ(CImageAlgorithmCommon::GetMainPixelValue(image), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// IsBinaryImage
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsBinary, AcceptsOnlySamplesOfExactly0Or255) {
    struct Case {
        std::string name;
        cv::Mat image;
        bool expected;
    };
    auto withSample = [](cv::Mat image, cv::Point at, cv::Scalar value) {
        image(cv::Rect(at, cv::Size(1, 1))).setTo(value);
        return image;
    };
    cv::Mat mixed01 = Grey(6, 6, 0);
    mixed01(cv::Rect(0, 0, 3, 6)).setTo(255);

    const std::vector<Case> cases = {
        {"empty", cv::Mat(), false},
        {"all white", Grey(5, 7, 255), true},
        {"all black", Grey(5, 7, 0), true},
        {"black and white", mixed01, true},
        {"one sample 128", withSample(Grey(5, 7, 255), {3, 2}, cv::Scalar(128)), false},
        {"one sample 129", withSample(Grey(5, 7, 0), {3, 2}, cv::Scalar(129)), false},
        {"one sample 1", withSample(Grey(5, 7, 0), {6, 4}, cv::Scalar(1)), false},
        {"one sample 254", withSample(Grey(5, 7, 255), {0, 0}, cv::Scalar(254)), false},
        // Deviations are mixed with 0.114 / 0.587 / 0.299: 1 in the first channel -> 0.114 -> 0.
        {"colour, first channel off by 1",
         withSample(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(255)), {1, 1}, cv::Scalar(254, 255, 255)), true},
        // 2 in the third channel -> 0.598 -> 1.
        {"colour, third channel off by 2",
         withSample(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), {1, 1}, cv::Scalar(0, 0, 2)), false},
        {"colour, second channel off by 1",
         withSample(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), {2, 3}, cv::Scalar(0, 1, 0)), false},
        {"colour, pure black and white", cv::Mat(4, 4, CV_8UC3, cv::Scalar(255, 0, 255)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CImageAlgorithmCommon::IsBinaryImage(c.image), c.expected) << c.name;
}

TEST(CommonStatisticsBinary, LeavesTheCallersPixelsAlone) {
    cv::Mat image = Grey(4, 4, 100);
    CImageAlgorithmCommon::IsBinaryImage(image);
    EXPECT_EQ(cv::countNonZero(image != 100), 0);
}

// ---------------------------------------------------------------------------------------------
// IsImageBackBlack
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsBackBlack, NeedsStrictlyMoreThanSixtyPercentOfLevels0To9) {
    struct Case {
        std::string name;
        int rows, cols;
        int darkPixels;  // first darkPixels samples in row-major order get darkLevel
        int darkLevel;
        bool expected;
    };
    const std::vector<Case> cases = {
        // 60 / 10 / 10 is exactly 0.6f: not above it (a double comparison would say yes).
        {"exactly 60 % at 0", 10, 10, 60, 0, false},
        {"exactly 60 % at 0, 100 x 50", 100, 50, 3000, 0, false},
        {"61 % at 0", 10, 10, 61, 0, true},
        {"61 % at 9", 10, 10, 61, 9, true},
        {"61 % at 10 is not dark", 10, 10, 61, 10, false},
        {"all black", 5, 5, 25, 0, true},
        {"all white", 5, 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        cv::Mat image = Grey(c.rows, c.cols, 255);
        for (int i = 0; i < c.darkPixels; ++i)
            image.at<uchar>(i / c.cols, i % c.cols) = static_cast<uchar>(c.darkLevel);
        EXPECT_EQ(CImageAlgorithmCommon::IsImageBackBlack(image), c.expected) << c.name;
    }
}

TEST(CommonStatisticsBackBlack, EmptyIsFalseAndColourUsesTheGreyCopy) {
    cv::Mat empty;
    EXPECT_FALSE(CImageAlgorithmCommon::IsImageBackBlack(empty));
    // Stored (40, 0, 0): red-first grey 0.299 x 40 = 12 (not dark); blue-first would be 4.6 -> 5.
    cv::Mat firstChannel(6, 6, CV_8UC3, cv::Scalar(40, 0, 0));
    EXPECT_FALSE(CImageAlgorithmCommon::IsImageBackBlack(firstChannel));
    // Stored (0, 0, 40): red-first grey 0.114 x 40 = 4.6 -> 5 (dark).
    cv::Mat thirdChannel(6, 6, CV_8UC3, cv::Scalar(0, 0, 40));
    EXPECT_TRUE(CImageAlgorithmCommon::IsImageBackBlack(thirdChannel));
}

// ---------------------------------------------------------------------------------------------
// IsImageTextVertical
// ---------------------------------------------------------------------------------------------

namespace {

// A 500 x 500 white page whose central crop (rows and columns 50..449) holds ink exactly where
// an ink row meets an ink column, so that the row and column masks of the test equal the two
// patterns. Patterns repeat (ink length, paper length) from the crop's first row / column.
struct Stripes {
    int ink;
    int paper;
    int offset = 0;  // paper lines before the first ink line
};

constexpr int kPageSide = 500;
constexpr int kCropStart = 50;  // round(0.1 x 500)
constexpr int kCropSide = 400;  // round(0.9 x 500) - round(0.1 x 500)

std::vector<bool> Pattern(const Stripes& s, int length) {
    std::vector<bool> ink(length, false);
    for (int i = s.offset; i < length; ++i) ink[i] = ((i - s.offset) % (s.ink + s.paper)) < s.ink;
    return ink;
}

std::vector<bool> Block(int before, int inkLength, int length) {
    std::vector<bool> ink(length, false);
    for (int i = before; i < before + inkLength && i < length; ++i) ink[i] = true;
    return ink;
}

cv::Mat GridPage(const std::vector<bool>& inkRows, const std::vector<bool>& inkColumns) {
    cv::Mat page = Grey(kPageSide, kPageSide, 255);
    for (int r = 0; r < kCropSide; ++r)
        for (int c = 0; c < kCropSide; ++c)
            if (inkRows[r] && inkColumns[c]) page.at<uchar>(kCropStart + r, kCropStart + c) = 0;
    return page;
}

// Horizontal text lines written with the Hershey font across the page.
cv::Mat HorizontalTextPage(int rows, int cols) {
    cv::Mat page = Grey(rows, cols, 255);
    const std::string words = "The archive holds scanned pages of letters and ledgers from";
    // Each line starts at another offset so that word gaps do not line up down the page.
    int line = 0;
    for (int y = 120; y < rows - 60; y += 70, ++line)
        cv::putText(page, words, cv::Point(60 - (line * 37) % 200, y), cv::FONT_HERSHEY_SIMPLEX, 1.6,
                    cv::Scalar(0), 3);
    return page;
}

}  // namespace

TEST(CommonStatisticsTextVertical, DecidesFromTheInkProfilesOfTheCentralCrop) {
    struct Case {
        std::string name;
        cv::Mat image;
        bool expected;
    };
    // Ink in every crop row but only in the left half of the crop columns:
    // rowShare 1.0, colShare 0.5, d 0.5 -> true by the share rules.
    cv::Mat halfColumns = GridPage(std::vector<bool>(kCropSide, true), Block(0, kCropSide / 2, kCropSide));
    // The same ink outside the crop only (page margins): the crop is blank -> false.
    cv::Mat marginsOnly = Grey(kPageSide, kPageSide, 255);
    marginsOnly(cv::Rect(0, 0, 40, kPageSide)).setTo(0);

    // Undecided shares, decided by runs. Columns repeat 6 ink / 8 paper: colShare 0.435. Counted
    // column runs (the entry ending a run is skipped): ink 6, paper 7, ink 5, paper 7, ...:
    // 29 ink + 28 gap = 57 runs. Rows hold 240 of 400 ink rows: rowShare 0.6, d 0.165.
    const std::vector<bool> columns614 = Pattern({6, 8}, kCropSide);
    // Rows as one block (80 paper, 240 ink, 80 paper): 3 row runs, 3 / 57 < 0.6 -> true.
    cv::Mat verticalColumns = GridPage(Block(80, 240, kCropSide), columns614);
    // Rows repeating 6 ink / 4 paper: ink runs 6, 5, 5, ... (paper runs of 3 do not count),
    // 40 row runs, 40 / 57 >= 0.6 -> false.
    cv::Mat gridOfDots = GridPage(Pattern({6, 4}, kCropSide), columns614);
    // Columns repeating 2 ink / 2 paper: colShare 0.5, every column run is shorter than 5, so
    // total is 0 -> false although rows are one block of 70 % (d 0.2).
    cv::Mat shortColumnRuns = GridPage(Block(60, 280, kCropSide), Pattern({2, 2}, kCropSide));
    // The same rows with columns repeating 6 ink / 6 paper: 33 ink + 33 gap runs, 3 row runs
    // -> true.
    cv::Mat longColumnRuns = GridPage(Block(60, 280, kCropSide), Pattern({6, 6}, kCropSide));
    // Columns repeating 6 ink / 5 paper: the entry ending each ink run is skipped, so every
    // paper run counts only 4 entries and none is counted: 36 ink runs, gap share 0 -> false.
    cv::Mat skippedGaps = GridPage(Block(60, 280, kCropSide), Pattern({6, 5}, kCropSide));
    // Columns repeating 20 ink / 20 paper: 10 ink + 10 gap runs, total 20 is too few -> false.
    cv::Mat twentyColumnRuns = GridPage(Block(60, 280, kCropSide), Pattern({20, 20}, kCropSide));
    // Columns repeating 18 ink / 18 paper: 11 + 11 = 22 runs, gap share 0.5, 3 row runs -> true.
    cv::Mat twentyTwoColumnRuns = GridPage(Block(60, 280, kCropSide), Pattern({18, 18}, kCropSide));

    const std::vector<Case> cases = {
        {"empty", cv::Mat(), false},
        {"blank page", Grey(kPageSide, kPageSide, 255), false},
        {"ink in every row, half the columns", halfColumns, true},
        {"ink in the margins only", marginsOnly, false},
        {"horizontal text lines", HorizontalTextPage(1200, 900), false},
        {"vertical text columns", verticalColumns, true},
        {"many short row runs", gridOfDots, false},
        {"column runs all shorter than 5", shortColumnRuns, false},
        {"column runs of 6", longColumnRuns, true},
        {"gap runs shortened by the skipped entry", skippedGaps, false},
        {"20 column runs", twentyColumnRuns, false},
        {"22 column runs", twentyTwoColumnRuns, true},
    };
    for (const Case& c : cases) {
        cv::Mat image = c.image;
        EXPECT_EQ(CImageAlgorithmCommon::IsImageTextVertical(image), c.expected) << c.name;
    }
}

TEST(CommonStatisticsTextVertical, RotatedHorizontalTextIsVertical) {
    // Turning a page of horizontal lines by a quarter turn gives ink in every crop row and in
    // only part of the columns.
    cv::Mat page = HorizontalTextPage(1200, 900);
    cv::Mat turned;
    cv::rotate(page, turned, cv::ROTATE_90_CLOCKWISE);
    EXPECT_TRUE(CImageAlgorithmCommon::IsImageTextVertical(turned));
    cv::Mat colour;
    cv::cvtColor(turned, colour, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(CImageAlgorithmCommon::IsImageTextVertical(colour));
}

// ---------------------------------------------------------------------------------------------
// CalculateEntropy
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsEntropy, SumsTheEntropiesOfBothClasses) {
    struct Case {
        std::string name;
        std::vector<std::pair<int, float>> bins;  // (level, count); other bins 0
        int threshold;
        float expected;
    };
    const float ln2 = std::log(2.0f);
    const std::vector<Case> cases = {
        // bins 0:1, 1:1. t = 1 splits them: each class holds one bin, p = 1, entropy 0.
        {"one bin per class", {{0, 1}, {1, 1}}, 1, 0.0f},
        // t = 0: background empty (0); foreground p = 1/2, 1/2: -2 x 0.5 ln 0.5 = ln 2 = 0.6931.
        {"all in foreground", {{0, 1}, {1, 1}}, 0, ln2},
        // t = 2: background holds both bins (ln 2), foreground empty (0).
        {"all in background", {{0, 1}, {1, 1}}, 2, ln2},
        // bins 10:1, 20:1, 30:2, t = 15: background {1} -> 0; foreground p = 1/3, 2/3:
        // -(1/3 ln 1/3 + 2/3 ln 2/3) = 0.3662 + 0.2703 = 0.6365.
        {"split 1 | 1, 2", {{10, 1}, {20, 1}, {30, 2}}, 15, 0.636514f},
        // t = 25: background p = 1/2, 1/2 -> ln 2; foreground {2} -> 0.
        {"split 1, 1 | 2", {{10, 1}, {20, 1}, {30, 2}}, 25, ln2},
        // t = 0: p = 1/4, 1/4, 1/2: 2 x 0.25 x 1.3863 + 0.5 x 0.6931 = 1.0397.
        {"one class 1, 1, 2", {{10, 1}, {20, 1}, {30, 2}}, 0, 1.039721f},
        // bins 0:3, 255:1, t = 255: background {3} -> 0; foreground {1} -> 0.
        {"extreme bins split", {{0, 3}, {255, 1}}, 255, 0.0f},
        // t = 256 puts everything below: p = 3/4, 1/4: 0.2158 + 0.3466 = 0.5623.
        {"threshold past the last bin", {{0, 3}, {255, 1}}, 256, 0.562335f},
        {"all bins zero", {}, 100, 0.0f},
    };
    for (const Case& c : cases) {
        cv::Mat histogram = cv::Mat::zeros(256, 1, CV_32F);
        for (const auto& [level, count] : c.bins) histogram.at<float>(level) = count;
        EXPECT_NEAR(EntropyProbe::CalculateEntropy(histogram, c.threshold), c.expected, 1e-5f) << c.name;
        cv::Mat row = histogram.t();  // a 1 x 256 histogram reads the same
        EXPECT_NEAR(EntropyProbe::CalculateEntropy(row, c.threshold), c.expected, 1e-5f)
            << c.name << " (row)";
    }
}

TEST(CommonStatisticsEntropy, EmptyOrMalformedHistogramIsZero) {
    cv::Mat empty;
    EXPECT_EQ(EntropyProbe::CalculateEntropy(empty, 10), 0.0f);
    cv::Mat tooShort(10, 1, CV_32F, cv::Scalar(1));
    EXPECT_EQ(EntropyProbe::CalculateEntropy(tooShort, 5), 0.0f);
    cv::Mat integerBins(256, 1, CV_32S, cv::Scalar(1));
    EXPECT_EQ(EntropyProbe::CalculateEntropy(integerBins, 5), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// AutoGetCannyThreshold
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsCannyThreshold, RejectsEmptyAndColourImagesWithoutWritingOutputs) {
    double high = -7.0, low = -9.0;
    cv::Mat empty;
    EXPECT_FALSE(CImageAlgorithmCommon::AutoGetCannyThreshold(empty, high, low));
    cv::Mat colour(10, 10, CV_8UC3, cv::Scalar(10, 100, 200));
    EXPECT_FALSE(CImageAlgorithmCommon::AutoGetCannyThreshold(colour, high, low));
    EXPECT_EQ(high, -7.0);
    EXPECT_EQ(low, -9.0);
}

TEST(CommonStatisticsCannyThreshold, SingleLevelImageGivesZero) {
    // One non-zero bin: every split leaves at most one bin per class, every entropy is 0, and
    // no level beats the starting best of 0.
    double high = -1.0, low = -1.0;
    cv::Mat image = Grey(20, 30, 140);
    EXPECT_TRUE(CImageAlgorithmCommon::AutoGetCannyThreshold(image, high, low));
    EXPECT_EQ(high, 0.0);
    EXPECT_EQ(low, 0.0);
}

TEST(CommonStatisticsCannyThreshold, BimodalImageSplitsBetweenTheModes) {
    // Two flat modes of 21 levels each, 40..60 and 190..210, every level 10 samples. Any split
    // t in 61..190 gives ln 21 + ln 21 = ln 441, the maximum of ln k + ln(42 - k); all those
    // splits tie exactly, so the lowest one, 61, is kept.
    cv::Mat image(10, 42, CV_8UC1);
    for (int c = 0; c < 42; ++c) image.col(c).setTo(c < 21 ? 40 + c : 190 + (c - 21));
    double high = 0.0, low = 0.0;
    ASSERT_TRUE(CImageAlgorithmCommon::AutoGetCannyThreshold(image, high, low));
    EXPECT_EQ(high, 61.0);
    EXPECT_DOUBLE_EQ(low, 61.0 / 3.0);
}

TEST(CommonStatisticsCannyThreshold, UnevenModesMoveTheSplitIntoTheLargerMode) {
    // Modes 10..13 (4 levels) and 100..139 (40 levels), 5 samples per level. ln k + ln(44 - k)
    // peaks at k = 22, i.e. 4 low levels + 18 levels of the upper mode: split at 118.
    cv::Mat image(5, 44, CV_8UC1);
    for (int c = 0; c < 44; ++c) image.col(c).setTo(c < 4 ? 10 + c : 100 + (c - 4));
    double high = 0.0, low = 0.0;
    ASSERT_TRUE(CImageAlgorithmCommon::AutoGetCannyThreshold(image, high, low));
    EXPECT_EQ(high, 118.0);
    EXPECT_DOUBLE_EQ(low, 118.0 / 3.0);
}

// ---------------------------------------------------------------------------------------------
// GammaTransform
// ---------------------------------------------------------------------------------------------

TEST(CommonStatisticsGamma, MapsEveryLevelThroughTheRoundedPowerTable) {
    cv::Mat ramp(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) ramp.at<uchar>(i) = static_cast<uchar>(i);

    cv::Mat identity;
    CImageAlgorithmCommon::GammaTransform(ramp, identity, 1.0f);
    EXPECT_EQ(cv::countNonZero(identity != ramp), 0) << "gamma 1 reproduces the source";

    cv::Mat white;
    CImageAlgorithmCommon::GammaTransform(ramp, white, 0.0f);
    EXPECT_EQ(cv::countNonZero(white != 255), 0) << "gamma 0: every level, even 0 (0^0 = 1), is 255";

    // gamma 2: i^2 / 255 rounded.
    struct Case {
        int level, expected;
    };
    const std::vector<Case> square = {
        {0, 0},     {1, 0},  // 1 / 255 = 0.004
        {16, 1},             // 256 / 255 = 1.004
        {100, 39},           // 10000 / 255 = 39.22
        {128, 64},           // 16384 / 255 = 64.25
        {200, 157},          // 40000 / 255 = 156.86
        {255, 255},
    };
    cv::Mat squared;
    CImageAlgorithmCommon::GammaTransform(ramp, squared, 2.0f);
    for (const Case& c : square)
        EXPECT_EQ(squared.at<uchar>(c.level), c.expected) << "gamma 2, level " << c.level;

    // gamma 0.5: sqrt(255 i) rounded.
    const std::vector<Case> root = {{1, 16} /* 15.97 */, {4, 32} /* 31.94 */, {64, 128} /* 127.75 */};
    cv::Mat rooted;
    CImageAlgorithmCommon::GammaTransform(ramp, rooted, 0.5f);
    for (const Case& c : root)
        EXPECT_EQ(rooted.at<uchar>(c.level), c.expected) << "gamma 0.5, level " << c.level;
}

TEST(CommonStatisticsGamma, ColourChannelsShareTheTableAndEmptyLeavesDestination) {
    cv::Mat colour(2, 3, CV_8UC3, cv::Scalar(16, 100, 128));
    cv::Mat out;
    CImageAlgorithmCommon::GammaTransform(colour, out, 2.0f);
    ASSERT_EQ(out.type(), CV_8UC3);
    ASSERT_EQ(out.size(), colour.size());
    EXPECT_EQ(out.at<cv::Vec3b>(1, 2), cv::Vec3b(1, 39, 64));

    cv::Mat destination = Sentinel();
    const uchar* data = destination.data;
    CImageAlgorithmCommon::GammaTransform(cv::Mat(), destination, 2.0f);
    ExpectSentinel(destination, data);
}

TEST(CommonStatisticsGamma, NegativeGammaSaturates) {
    // 0^-1 is infinite -> 255; (255/255)^-1 = 1 -> 255; (51/255)^-1 x 255 = 1275 -> 255.
    cv::Mat levels = (cv::Mat_<uchar>(1, 3) << 0, 51, 255);
    cv::Mat out;
    CImageAlgorithmCommon::GammaTransform(levels, out, -1.0f);
    EXPECT_EQ(cv::countNonZero(out != 255), 0);
}

// ---------------------------------------------------------------------------------------------
// SSIM
// ---------------------------------------------------------------------------------------------

namespace {

cv::Mat TexturedImage(int rows, int cols, int type) {
    cv::Mat image(rows, cols, CV_8UC1);
    cv::RNG rng(12345);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(image, image, cv::Size(5, 5), 1.5);
    cv::Mat converted;
    image.convertTo(converted, type);
    return converted;
}

}  // namespace

TEST(CommonStatisticsSsim, ImageAgainstItselfIsOneEverywhere) {
    for (int type : {CV_8UC1, CV_32FC1, CV_8UC3}) {
        cv::Mat image = TexturedImage(40, 50, type);
        cv::Mat copy = image.clone();
        cv::Mat map;
        EXPECT_DOUBLE_EQ(CImageAlgorithmCommon::SSIM(image, copy, map), 1.0) << "type " << type;
        ASSERT_EQ(map.size(), image.size());
        ASSERT_EQ(map.depth(), CV_8U);
        ASSERT_EQ(map.channels(), image.channels());
        EXPECT_EQ(cv::countNonZero(map.reshape(1) != 255), 0) << "type " << type;
    }
}

TEST(CommonStatisticsSsim, RejectedInputsReturnZeroAndLeaveTheMap) {
    struct Case {
        std::string name;
        cv::Mat a, b;
        int window;
        float k1, k2, range;
    };
    const cv::Mat square = TexturedImage(30, 30, CV_32FC1);
    const std::vector<Case> cases = {
        {"empty A", cv::Mat(), square, 8, 0.01f, 0.03f, 255.0f},
        {"empty B", square, cv::Mat(), 8, 0.01f, 0.03f, 255.0f},
        {"100 x 200 against 200 x 100", cv::Mat(100, 200, CV_32FC1, cv::Scalar(3)),
         cv::Mat(200, 100, CV_32FC1, cv::Scalar(3)), 8, 0.01f, 0.03f, 255.0f},
        {"window 0", square, square, 0, 0.01f, 0.03f, 255.0f},
        {"window -3", square, square, -3, 0.01f, 0.03f, 255.0f},
        // A single-sample window has no variance (the correction N / (N - 1) divides by zero).
        {"window 1", square, square, 1, 0.01f, 0.03f, 255.0f},
        {"negative K1", square, square, 8, -0.01f, 0.03f, 255.0f},
        {"negative K2", square, square, 8, 0.01f, -0.03f, 255.0f},
        {"range below 1", square, square, 8, 0.01f, 0.03f, 0.5f},
    };
    for (const Case& c : cases) {
        cv::Mat a = c.a.clone(), b = c.b.clone();
        cv::Mat map = Sentinel();
        const uchar* data = map.data;
        EXPECT_EQ(CImageAlgorithmCommon::SSIM(a, b, map, c.window, c.k1, c.k2, c.range), 0.0) << c.name;
        ExpectSentinel(map, data);
    }
}

TEST(CommonStatisticsSsim, NoisyCopyIsStrictlyBetweenZeroAndOne) {
    cv::Mat clean = TexturedImage(60, 80, CV_32FC1);
    cv::Mat noise(clean.size(), CV_32FC1);
    cv::RNG rng(99);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 20.0);
    cv::Mat noisy = clean + noise;
    cv::Mat map;
    const double similarity = CImageAlgorithmCommon::SSIM(clean, noisy, map);
    EXPECT_GT(similarity, 0.0);
    EXPECT_LT(similarity, 1.0);
    ASSERT_EQ(map.size(), clean.size());
    EXPECT_EQ(map.type(), CV_8UC1);

    // More noise, less similarity.
    cv::Mat noisier = clean + 3 * noise;
    cv::Mat map2;
    EXPECT_LT(CImageAlgorithmCommon::SSIM(clean, noisier, map2), similarity);
}

TEST(CommonStatisticsSsim, SmallWindowOfConstantsHasTheClosedForm) {
    // Two flat images a and b (no variance): the map is (2ab + C1) / (a^2 + b^2 + C1) x C2 / C2.
    // a = 10, b = 20, K1 = 0.01, range 255: C1 = 2.55^2 = 6.5025;
    // (400 + 6.5025) / (500 + 6.5025) = 0.802566.
    cv::Mat a(12, 12, CV_32FC1, cv::Scalar(10)), b(12, 12, CV_32FC1, cv::Scalar(20));
    cv::Mat map;
    EXPECT_NEAR(CImageAlgorithmCommon::SSIM(a, b, map, 3), 0.802566, 1e-5);
    EXPECT_EQ(cv::countNonZero(map != 205), 0);  // 0.802566 x 255 = 204.65 -> 205
}

TEST(CommonStatisticsSsim, EightBitProductsStayEightBit) {
    // Levels up to 15 square to at most 225: the 8-bit products are exact and the index equals
    // the one computed on float copies.
    cv::Mat smallA(20, 20, CV_8UC1), smallB(20, 20, CV_8UC1);
    cv::RNG rng(7);
    rng.fill(smallA, cv::RNG::UNIFORM, 0, 16);
    rng.fill(smallB, cv::RNG::UNIFORM, 0, 16);
    cv::Mat floatA, floatB, map;
    smallA.convertTo(floatA, CV_32F);
    smallB.convertTo(floatB, CV_32F);
    EXPECT_NEAR(CImageAlgorithmCommon::SSIM(smallA, smallB, map, 4),
                CImageAlgorithmCommon::SSIM(floatA, floatB, map, 4), 1e-6);

    // Above 15 the 8-bit products saturate at 255 and the index departs from the float one.
    cv::Mat largeA = TexturedImage(20, 20, CV_8UC1), largeB = largeA.clone();
    largeB(cv::Rect(0, 0, 10, 20)) += 30;
    cv::Mat largeFloatA, largeFloatB;
    largeA.convertTo(largeFloatA, CV_32F);
    largeB.convertTo(largeFloatB, CV_32F);
    EXPECT_GT(std::abs(CImageAlgorithmCommon::SSIM(largeA, largeB, map, 4) -
                       CImageAlgorithmCommon::SSIM(largeFloatA, largeFloatB, map, 4)),
              1e-3);
}

namespace {

// Index of a sample mirrored about the edge without repeating the edge sample (... 2 1 | 0 1 2 ...).
int Mirrored(int index, int length) {
    if (length == 1) return 0;
    while (index < 0 || index >= length) index = index < 0 ? -index : 2 * (length - 1) - index;
    return index;
}

// The similarity map written out sample by sample in double precision: window means with mirrored
// borders, (co)variances with the unbiased correction N / (N - 1) (or without it), then the index.
// Odd windows only, so that the window is centred on its sample without a convention for the middle.
cv::Mat DirectSsimMap(const cv::Mat& a, const cv::Mat& b, int window, double c1, double c2,
                      bool unbiased = true) {
    const int radius = window / 2;
    const double n = static_cast<double>(window) * window;
    const double correction = unbiased ? n / (n - 1.0) : 1.0;
    cv::Mat map(a.size(), CV_64F);
    for (int y = 0; y < a.rows; ++y) {
        for (int x = 0; x < a.cols; ++x) {
            double sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int yy = Mirrored(y + dy, a.rows);
                    const int xx = Mirrored(x + dx, a.cols);
                    const double va = a.at<float>(yy, xx);
                    const double vb = b.at<float>(yy, xx);
                    sa += va;
                    sb += vb;
                    saa += va * va;
                    sbb += vb * vb;
                    sab += va * vb;
                }
            }
            const double muA = sa / n, muB = sb / n;
            const double varA = correction * (saa / n - muA * muA);
            const double varB = correction * (sbb / n - muB * muB);
            const double cov = correction * (sab / n - muA * muB);
            map.at<double>(y, x) =
                ((2 * muA * muB + c1) * (2 * cov + c2)) / ((muA * muA + muB * muB + c1) * (varA + varB + c2));
        }
    }
    return map;
}

}  // namespace

// Flat images and an image against itself cannot tell whether the variances carry the unbiased
// correction or how the window meets the image border. Gently varying images whose variance is of
// the order of C2, compared with the index computed sample by sample, pin both: without the
// correction, or with a border that repeats the edge sample, the index moves by far more than the
// tolerance.
TEST(CommonStatisticsSsim, EqualsTheIndexComputedSampleBySample) {
    cv::RNG rng(31);
    cv::Mat a(9, 13, CV_32FC1), noise(9, 13, CV_32FC1);
    rng.fill(a, cv::RNG::UNIFORM, 96.0, 104.0);
    rng.fill(noise, cv::RNG::UNIFORM, -3.0, 3.0);
    cv::Mat b = a + noise + 2.0;
    const double c1 = (0.01 * 255.0) * (0.01 * 255.0);
    const double c2 = (0.03 * 255.0) * (0.03 * 255.0);
    for (int window : {3, 5}) {
        const cv::Mat expected = DirectSsimMap(a, b, window, c1, c2);
        cv::Mat map;
        const double index = CImageAlgorithmCommon::SSIM(a, b, map, window, 0.01f, 0.03f, 255.0f);
        EXPECT_NEAR(index, cv::mean(expected)[0], 1e-4) << "window " << window;

        // The sensitivity the tolerance relies on: the uncorrected index is well away.
        const cv::Mat uncorrected = DirectSsimMap(a, b, window, c1, c2, false);
        ASSERT_GT(std::abs(cv::mean(uncorrected)[0] - cv::mean(expected)[0]), 1e-3) << "window " << window;

        cv::Mat expectedMap;
        expected.convertTo(expectedMap, CV_8U, 255.0);
        ASSERT_EQ(map.type(), CV_8UC1);
        cv::Mat difference;
        cv::absdiff(map, expectedMap, difference);
        double largest = 0.0;
        cv::minMaxLoc(difference, nullptr, &largest);
        EXPECT_LE(largest, 1.0) << "window " << window << ": map differs beyond rounding";
    }
}

// The crop bounds round(0.1 W) and round(0.9 W) are rounded half to even: on a 45 x 45 page they
// are 4.5 -> 4 and 40.5 -> 40, so the crop spans columns (and rows) 4 .. 39. A vertical line in
// column 4 is inside the crop and makes every crop row an ink row (true by the share rules); a
// line in column 40 is outside it and leaves the crop blank (false). Rounding half away from zero
// (5 .. 40) would give the opposite answers.
TEST(CommonStatisticsTextVertical, CropBoundsRoundHalfToEven) {
    struct Case {
        int lineColumn;
        bool expected;
    };
    for (const Case& c : {Case{4, true}, Case{40, false}, Case{39, true}, Case{3, false}}) {
        cv::Mat page = Grey(45, 45, 255);
        page.col(c.lineColumn).setTo(0);
        EXPECT_EQ(CImageAlgorithmCommon::IsImageTextVertical(page), c.expected)
            << "line in column " << c.lineColumn;
    }
}
