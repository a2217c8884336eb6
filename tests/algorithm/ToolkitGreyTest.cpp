// The shared grey steps: both grey weightings, the grey-level histogram and the rounding helper.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <limits>
#include <string>

#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/Rounding.h"

namespace {

// One stored pixel (10, 20, 200): blue-first 0.114 x 10 + 0.587 x 20 + 0.299 x 200 = 72.68;
// red-first 0.299 x 10 + 0.587 x 20 + 0.114 x 200 = 37.53.
const cv::Vec3b kPixel(10, 20, 200);
// These are the weighted sums rounded to the nearest level.
constexpr int kBlueFirstGrey = 73;
constexpr int kRedFirstGrey = 38;

TEST(ToolkitGreyConversion, WeightingsDifferInWhichChannelIsRed) {
    // cv::Scalar fills channels 0, 1 and 2 with 10, 20 and 200, so blue-first weights 10 as blue
    // and red-first weights it as red.
    const cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(kPixel[0], kPixel[1], kPixel[2]));
    cv::Mat blueFirst;
    ASSERT_TRUE(algorithm::MakeBlueFirstGrey(bgr, blueFirst));
    ASSERT_EQ(blueFirst.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(blueFirst != kBlueFirstGrey), 0);

    // The red-first route returns its result instead of a success flag.
    const cv::Mat redFirst = algorithm::MakeRedFirstGreyCopy(bgr);
    ASSERT_EQ(redFirst.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(redFirst != kRedFirstGrey), 0);
}

TEST(ToolkitGreyConversion, AlphaIsIgnoredByBoth) {
    // Both alpha extremes must give the same grey, so the fourth channel neither weights nor
    // scales the colour.
    for (int alpha : {0, 255}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        const cv::Mat bgra(1, 4, CV_8UC4, cv::Scalar(kPixel[0], kPixel[1], kPixel[2], alpha));
        cv::Mat blueFirst;
        ASSERT_TRUE(algorithm::MakeBlueFirstGrey(bgra, blueFirst));
        EXPECT_EQ(blueFirst.at<uchar>(0, 3), kBlueFirstGrey);
        EXPECT_EQ(algorithm::MakeRedFirstGreyCopy(bgra).at<uchar>(0, 3), kRedFirstGrey);
    }
}

TEST(ToolkitGreyConversion, OneChannelIsSharedByBlueFirstAndCopiedByRedFirst) {
    cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(90));
    cv::Mat shared;
    ASSERT_TRUE(algorithm::MakeBlueFirstGrey(grey, shared));
    // A one-channel input is not copied by the blue-first route, so writing into the result writes
    // into the caller's image.
    EXPECT_EQ(shared.data, grey.data);

    const cv::Mat copy = algorithm::MakeRedFirstGreyCopy(grey);
    // The red-first route makes its own buffer even when no conversion is needed.
    EXPECT_NE(copy.data, grey.data);
    EXPECT_EQ(cv::countNonZero(copy != grey), 0);
}

TEST(ToolkitGreyConversion, BlueFirstRefusesChannelCountsWithoutWeighting) {
    const cv::Mat twoChannels(3, 3, CV_8UC2, cv::Scalar(1, 2));
    cv::Mat grey(1, 1, CV_8UC1, cv::Scalar(7));
    EXPECT_FALSE(algorithm::MakeBlueFirstGrey(twoChannels, grey));
    // A refused input leaves the output's size and value as they were.
    EXPECT_EQ(grey.rows, 1);  // untouched
    EXPECT_EQ(grey.at<uchar>(0, 0), 7);
}

TEST(ToolkitGreyConversion, BlueFirstKeepsTheDepth) {
    const cv::Mat bgr16(2, 2, CV_16UC3, cv::Scalar(1000, 2000, 30000));
    cv::Mat grey;
    ASSERT_TRUE(algorithm::MakeBlueFirstGrey(bgr16, grey));
    // The depth is kept, so 16-bit colour gives 16-bit grey rather than 8-bit.
    EXPECT_EQ(grey.type(), CV_16UC1);
}

TEST(ToolkitGreyLevels, HistogramCountsChannelZeroPerLevel) {
    // Ten pixels: seven at 0, two at 255 and one at kPaperWhiteLevel. kPaperWhiteLevel must differ
    // from 0 and 255 for the three bin counts below to hold.
    cv::Mat image(2, 5, CV_8UC1, cv::Scalar(0));
    image.at<uchar>(0, 1) = 255;
    image.at<uchar>(1, 2) = 255;
    image.at<uchar>(1, 4) = algorithm::kPaperWhiteLevel;
    const cv::Mat histogram = algorithm::GreyHistogram(image);
    ASSERT_EQ(histogram.type(), CV_32FC1);
    ASSERT_EQ(histogram.total(), static_cast<size_t>(algorithm::kGreyLevels));
    EXPECT_EQ(histogram.at<float>(0), 7.0f);
    EXPECT_EQ(histogram.at<float>(255), 2.0f);
    EXPECT_EQ(histogram.at<float>(algorithm::kPaperWhiteLevel), 1.0f);
    EXPECT_EQ(cv::sum(histogram)[0], 10.0);
}

TEST(ToolkitRounding, HalvesGoAwayFromZero) {
    struct Case {
        float value;
        int expected;
    };
    // Halves round away from zero, not to even: 2.5 gives 3 and -2.5 gives -3. Values just below a
    // half round toward zero.
    const Case cases[] = {{0.5f, 1},   {1.5f, 2},     {2.5f, 3},       {-0.5f, -1},
                          {-2.5f, -3}, {2.49999f, 2}, {-2.49999f, -2}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(algorithm::RoundHalfAwayFromZero(c.value), c.expected);
        // The double overload must agree after widening, which keeps 2.49999f below the half.
        EXPECT_EQ(algorithm::RoundHalfAwayFromZero(static_cast<double>(c.value)), c.expected);
    }
    EXPECT_EQ(algorithm::RoundHalfAwayFromZero(std::numeric_limits<float>::denorm_min()), 0);
}

}  // namespace
