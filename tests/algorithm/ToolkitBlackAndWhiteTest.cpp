// The one-pass black-and-white check answers as CImageAlgorithmCommon::IsBinaryImage on
// one-channel images.

#include <gtest/gtest.h>

#include <random>

#include "Algorithm.h"
#include "internal/ImageChecks.h"

namespace {

TEST(ToolkitBlackAndWhite, AgreesWithTheBinaryImageCheck) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> side(1, 70), level(0, 255), pick(0, 3);
    for (int k = 0; k < 300; ++k) {
        cv::Mat image(side(rng), side(rng), CV_8UC1);
        cv::randu(image, 0, 2);
        image *= 255;
        // Most images stay black and white; some get one or a few other samples.
        const int changes = pick(rng) == 0 ? 1 + pick(rng) : 0;
        for (int c = 0; c < changes; ++c)
            image.at<uchar>(level(rng) % image.rows, level(rng) % image.cols) =
                static_cast<uchar>(level(rng));
        ASSERT_EQ(algorithm::HasOnlyBlackAndWhite(image), CImageAlgorithmCommon::IsBinaryImage(image)) << k;
        const cv::Mat view = image(cv::Rect(0, 0, image.cols, image.rows / 2 + 1));
        ASSERT_EQ(algorithm::HasOnlyBlackAndWhite(view), CImageAlgorithmCommon::IsBinaryImage(view)) << k;
    }
    EXPECT_FALSE(algorithm::HasOnlyBlackAndWhite(cv::Mat()));
    EXPECT_FALSE(algorithm::HasOnlyBlackAndWhite(cv::Mat(3, 3, CV_8UC3, cv::Scalar::all(255))));
}

}  // namespace
