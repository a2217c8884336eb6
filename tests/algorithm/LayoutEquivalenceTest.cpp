// The table and main-region finders take two short cuts that must not change a finding: the
// page-sized line image is scaled from the working mask by the layout's own nearest-neighbour
// scaling, and the ruling masks are labelled from their runs. These tests hold each to what
// OpenCV gives, sample for sample and box for box, on random images and on the masks the
// finders make of the sample pages and of ruled-table pages.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "SamplePages.h"
#include "TablePages.h"
#include "TableTestProbe.h"
#include "TestPages.h"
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

}  // namespace
