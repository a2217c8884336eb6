// The table and main-region finders take short cuts that must not change a finding: the
// page-sized line image is scaled from the working mask by the layout's own nearest-neighbour
// scaling, the ruling masks are labelled from their runs, the vertical-text test counts ink per
// row and column in one pass, and the binary-page test of a colour page stops at its first
// coloured row. These tests hold each to what OpenCV's plain route gives, sample for sample and
// box for box, on random images and on the sample pages and ruled-table pages.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "SamplePages.h"
#include "TablePages.h"
#include "TableTestProbe.h"
#include "TestPages.h"
#include "common/CImageAlgorithmCommon.h"
#include "common/detail/InkProfiles.h"
#include "internal/RunComponents.h"
#include "layout/detail/LineImageScaling.h"
#include "layout/detail/TableRulings.h"

namespace {

cv::Mat OpenCvNearest(const cv::Mat& src, const cv::Size& size) {
    cv::Mat dst;
    cv::resize(src, dst, size, 0.0, 0.0, cv::INTER_NEAREST);
    return dst;
}

// Number of samples where the two differ, or -1 when size or type differ.
int DifferingSamples(const cv::Mat& expected, const cv::Mat& actual) {
    if (expected.size() != actual.size() || expected.type() != actual.type()) return -1;
    cv::Mat differs;
    cv::compare(expected, actual, differs, cv::CMP_NE);
    return cv::countNonZero(differs.reshape(1));
}

// Pages the layout finders see: the sample set (grey form of each), the ruled-table page in
// grey and colour at two resolutions, a skewed table and a half-size text page.
std::vector<std::pair<std::string, cv::Mat>> LayoutPages() {
    std::vector<std::pair<std::string, cv::Mat>> pages;
    for (const auto& sample : testpages::DrawSampleSet(300, 1))
        pages.emplace_back(sample.name, sample.pages.front());
    for (int dpi : {150, 300}) {
        for (int channels : {1, 3}) {
            testpages::DrawnTable drawn;
            pages.emplace_back(
                "table page " + std::to_string(dpi) + " dpi, " + std::to_string(channels) + " ch",
                testpages::DrawTablePage(drawn, channels, dpi));
        }
    }
    testpages::DrawnTable drawn;
    pages.emplace_back("skewed table page", testpages::SkewPage(testpages::DrawTablePage(drawn), 1.5));
    pages.emplace_back("text page 150 dpi", testpages::DrawTextPageAtDpi(150, 0.7));
    return pages;
}

TEST(LayoutEquivalence, NearestScalingEqualsOpenCvOnRandomSizesAndRatios) {
    // Enlargements (the line image: a working mask to its page) and reductions, whole and
    // awkward ratios, one-sample sides.
    for (unsigned seed = 0; seed < 300; ++seed) {
        cv::RNG rng(seed);
        const int rows = rng.uniform(1, 300);
        const int cols = rng.uniform(1, 300);
        cv::Mat image(rows, cols, CV_8UC1);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        const cv::Size size =
            seed % 4 == 0 ? cv::Size(rng.uniform(1, 300), rng.uniform(1, 300))
                          : cv::Size(rng.uniform(cols, 4 * cols + 2), rng.uniform(rows, 4 * rows + 2));
        cv::Mat ours;
        algorithm::ScaleNearest(image, ours, size);
        EXPECT_EQ(DifferingSamples(OpenCvNearest(image, size), ours), 0)
            << "seed " << seed << ": " << cols << " x " << rows << " to " << size;
    }
    struct Case {
        cv::Size from;
        cv::Size to;
    };
    const Case cases[] = {
        {{707, 1000}, {2479, 3508}},  // A4 at 300 dpi
        {{1000, 696}, {5038, 3508}},  // a wide double page
        {{726, 1000}, {2719, 3748}},  // a larger sheet
        {{1, 1}, {9, 7}},
        {{5, 1}, {17, 3}},
        {{1, 6}, {1, 6}},
        {{3, 3}, {9, 9}},
        {{10, 10}, {3, 3}},
    };
    for (const Case& c : cases) {
        cv::Mat image(c.from, CV_8UC1);
        cv::randu(image, 0, 256);
        cv::Mat ours;
        algorithm::ScaleNearest(image, ours, c.to);
        EXPECT_EQ(DifferingSamples(OpenCvNearest(image, c.to), ours), 0) << c.from << " to " << c.to;
    }
}

TEST(LayoutEquivalence, NearestScalingInPlaceOtherTypesAndEmptyInputs) {
    cv::Mat image(40, 30, CV_8UC1);
    cv::randu(image, 0, 256);
    const cv::Mat expected = OpenCvNearest(image, cv::Size(97, 131));
    cv::Mat same = image;  // the output is the input
    algorithm::ScaleNearest(same, same, cv::Size(97, 131));
    EXPECT_EQ(DifferingSamples(expected, same), 0);
    // A window of a larger image is read row by row through its stride.
    cv::Mat wide(60, 90, CV_8UC1);
    cv::randu(wide, 0, 256);
    const cv::Mat window = wide(cv::Rect(7, 5, 41, 33));
    cv::Mat ours;
    algorithm::ScaleNearest(window, ours, cv::Size(150, 100));
    EXPECT_EQ(DifferingSamples(OpenCvNearest(window, cv::Size(150, 100)), ours), 0);
    // Colour goes to OpenCV unchanged.
    cv::Mat colour(20, 30, CV_8UC3);
    cv::randu(colour, 0, 256);
    algorithm::ScaleNearest(colour, ours, cv::Size(71, 45));
    EXPECT_EQ(DifferingSamples(OpenCvNearest(colour, cv::Size(71, 45)), ours), 0);
    algorithm::ScaleNearest(cv::Mat(), ours, cv::Size(10, 10));
    EXPECT_TRUE(ours.empty());
    algorithm::ScaleNearest(image, ours, cv::Size(0, 10));
    EXPECT_TRUE(ours.empty());
}

// Boxes and areas of the labelling from runs against OpenCV's, labels in the same order.
void ExpectSameComponents(const cv::Mat& mask, const std::string& what) {
    cv::Mat labels, expected, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, expected, centroids, 8, CV_32S);
    cv::Mat stats;
    ASSERT_EQ(algorithm::ComponentBoxesByRuns(mask, stats), count) << what;
    ASSERT_EQ(stats.rows, expected.rows) << what;
    if (count > 1) {
        EXPECT_EQ(cv::countNonZero(stats.rowRange(1, count) != expected.rowRange(1, count)), 0) << what;
    }
}

TEST(LayoutEquivalence, RulingMasksLabelledFromRunsAsOpenCvLabelsThem) {
    int masksWithComponents = 0;
    for (const auto& [name, page] : LayoutPages()) {
        SCOPED_TRACE(name);
        cv::Mat image = page;
        TableStepsProbe probe;
        cv::Mat grey, binary;
        ASSERT_TRUE(probe.Preprocess(image, grey, binary));
        // The table finder's masks: rulings 1/25 of the long side, joints widened.
        const int length = std::max(binary.rows, binary.cols) / 25;
        algorithm::RulingParams rulings;
        rulings.verticalLength = length;
        rulings.horizontalLength = length;
        rulings.widenForJoints = true;
        cv::Mat lineMask, jointMask;
        algorithm::ExtractRulings(binary, rulings, lineMask, jointMask);
        ExpectSameComponents(lineMask, "line mask");
        ExpectSameComponents(jointMask, "joint mask");
        // The joint filter labels the joints after the filled blobs have been erased.
        ASSERT_TRUE(probe.FilterTableMask(binary, lineMask, jointMask));
        ExpectSameComponents(jointMask, "joint mask after the blob filter");
        masksWithComponents += cv::countNonZero(jointMask) > 0 ? 1 : 0;
    }
    EXPECT_GE(masksWithComponents, 4);  // the table pages at least
}

// The masks of the vertical-text test as OpenCV computes them: the inverted Otsu binarisation,
// row and column means, compared with the limit.
void PlainInkProfileMasks(const cv::Mat& grey, float limit, cv::Mat& rowMask, cv::Mat& columnMask) {
    cv::Mat ink, rowProfile, columnProfile;
    cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::reduce(ink, rowProfile, 1, cv::REDUCE_AVG, CV_32F);
    cv::reduce(ink, columnProfile, 0, cv::REDUCE_AVG, CV_32F);
    cv::compare(rowProfile, limit, rowMask, cv::CMP_GT);
    cv::compare(columnProfile, limit, columnMask, cv::CMP_GT);
}

void ExpectSameInkProfiles(const cv::Mat& grey, float limit, const std::string& what) {
    cv::Mat rows, columns, plainRows, plainColumns;
    algorithm::InkProfileMasks(grey, limit, rows, columns);
    PlainInkProfileMasks(grey, limit, plainRows, plainColumns);
    EXPECT_EQ(DifferingSamples(plainRows, rows), 0) << what << ", limit " << limit;
    EXPECT_EQ(DifferingSamples(plainColumns, columns), 0) << what << ", limit " << limit;
}

TEST(LayoutEquivalence, InkProfilesEqualOpenCvsReductions) {
    for (const auto& [name, page] : LayoutPages()) {
        cv::Mat grey = page;
        if (page.channels() == 3) cv::cvtColor(page, grey, cv::COLOR_RGB2GRAY);
        // The central crop the vertical-text test reads, the whole page, and the page turned.
        const cv::Rect crop(grey.cols / 10, grey.rows / 10, grey.cols * 8 / 10, grey.rows * 8 / 10);
        cv::Mat turned;
        cv::rotate(grey, turned, cv::ROTATE_90_CLOCKWISE);
        for (float limit : {5.0f, 0.0f, 1.0f, 40.0f}) {
            ExpectSameInkProfiles(grey(crop), limit, name + ", crop");
            ExpectSameInkProfiles(grey, limit, name);
        }
        ExpectSameInkProfiles(turned, 5.0f, name + ", turned");
    }
    // Every count of ink in a row or column, on sides of many lengths: the means land on and
    // next to the limit (5.0 = 2 % ink on a side of 102), where single-precision scaling decides.
    for (int side : {1, 2, 3, 7, 51, 100, 101, 102, 103, 255, 256, 509, 1000, 1021}) {
        cv::Mat image(side + 1, side, CV_8UC1, cv::Scalar(250));
        for (int y = 1; y <= side; ++y) image.row(y).colRange(0, y).setTo(10);  // row y has y ink
        ExpectSameInkProfiles(image, 5.0f, "staircase " + std::to_string(side));
        cv::Mat turned;
        cv::transpose(image, turned);
        ExpectSameInkProfiles(turned, 5.0f, "turned staircase " + std::to_string(side));
    }
    cv::RNG rng(11);
    for (int i = 0; i < 40; ++i) {
        cv::Mat noise(rng.uniform(1, 200), rng.uniform(1, 200), CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        ExpectSameInkProfiles(noise, static_cast<float>(rng.uniform(0, 255)), "noise " + std::to_string(i));
    }
    ExpectSameInkProfiles(cv::Mat(30, 20, CV_8UC1, cv::Scalar(200)), 5.0f, "one grey level");
    cv::Mat rows, columns;
    algorithm::InkProfileMasks(cv::Mat(), 5.0f, rows, columns);
    EXPECT_TRUE(rows.empty() && columns.empty());
}

// Whether a BGR image is black and white, as the whole-image route decides: threshold each
// channel at 128, the deviations from it mixed to grey, none left.
bool PlainIsBinaryColour(const cv::Mat& image) {
    cv::Mat thresholded, difference;
    cv::threshold(image, thresholded, 128.0, 255, cv::THRESH_BINARY);
    cv::absdiff(image, thresholded, difference);
    cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(difference) == 0;
}

TEST(LayoutEquivalence, BinaryColourPageTestAgreesWithTheWholeImageRoute) {
    struct Case {
        std::string what;
        cv::Vec3b off;  // one pixel set to this on a black-and-white page
    };
    // Deviations the grey mix rounds away (a 1 in blue) and ones it keeps, on both sides of 128.
    const Case cases[] = {
        {"black and white only", cv::Vec3b(0, 0, 0)},
        {"blue off by 1", cv::Vec3b(1, 0, 0)},
        {"blue off by 4", cv::Vec3b(4, 0, 0)},
        {"blue off by 5", cv::Vec3b(5, 0, 0)},
        {"green off by 1", cv::Vec3b(0, 1, 0)},
        {"red off by 1", cv::Vec3b(0, 0, 1)},
        {"white less 1 in blue", cv::Vec3b(254, 255, 255)},
        {"white less 3 in blue", cv::Vec3b(252, 255, 255)},
        {"just above the cut", cv::Vec3b(129, 129, 129)},
        {"the cut", cv::Vec3b(128, 128, 128)},
        {"red stamp", cv::Vec3b(30, 30, 220)},
    };
    for (const Case& c : cases) {
        for (const cv::Point at : {cv::Point(0, 0), cv::Point(37, 21), cv::Point(59, 39)}) {
            cv::Mat page(40, 60, CV_8UC3, cv::Scalar(255, 255, 255));
            page(cv::Rect(10, 10, 20, 5)).setTo(cv::Scalar(0, 0, 0));
            page.at<cv::Vec3b>(at) = c.off;
            EXPECT_EQ(CImageAlgorithmCommon::IsBinaryImage(page), PlainIsBinaryColour(page))
                << c.what << " at " << at;
        }
    }
    // Random near-binary pages, a window of a larger page, and the colour sample pages.
    cv::RNG rng(3);
    int binary = 0;
    for (int i = 0; i < 200; ++i) {
        cv::Mat page(rng.uniform(1, 50), rng.uniform(1, 50), CV_8UC3);
        // Deviations in none to a few percent of the samples, mostly too small for the grey mix.
        const int perTenThousand = rng.uniform(0, 3) == 0 ? 0 : rng.uniform(1, 300);
        for (int y = 0; y < page.rows; ++y)
            for (int x = 0; x < page.cols; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int off = rng.uniform(0, 10000) < perTenThousand ? rng.uniform(0, 4) : 0;
                    page.at<cv::Vec3b>(y, x)[k] = static_cast<uchar>(rng.uniform(0, 2) ? 255 - off : off);
                }
        const bool plain = PlainIsBinaryColour(page);
        binary += plain ? 1 : 0;
        EXPECT_EQ(CImageAlgorithmCommon::IsBinaryImage(page), plain) << "random page " << i;
    }
    EXPECT_GT(binary, 10);
    EXPECT_LT(binary, 190);
    cv::Mat large(50, 80, CV_8UC3, cv::Scalar(255, 255, 255));
    large.at<cv::Vec3b>(2, 2) = cv::Vec3b(90, 90, 90);
    EXPECT_TRUE(CImageAlgorithmCommon::IsBinaryImage(large(cv::Rect(10, 10, 30, 30))));
    EXPECT_FALSE(CImageAlgorithmCommon::IsBinaryImage(large));
    for (const auto& [name, page] : LayoutPages()) {
        if (page.channels() != 3) continue;
        EXPECT_EQ(CImageAlgorithmCommon::IsBinaryImage(page), PlainIsBinaryColour(page)) << name;
        cv::Mat bw;
        cv::threshold(page, bw, 128.0, 255, cv::THRESH_BINARY);
        EXPECT_EQ(CImageAlgorithmCommon::IsBinaryImage(bw), PlainIsBinaryColour(bw))
            << name << " thresholded";
    }
}

}  // namespace
