// The tiled corner features of a drawn outline against cv::goodFeaturesToTrack itself: the same
// corners in the same order on generated sheet outlines and on random binary images.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "geometry/detail/OutlineCornerFeatures.h"

namespace {

struct Settings {
    int maxCorners;
    double quality;
    double minDistance;
    int blockSize;
};

std::vector<cv::Point2f> OpenCvCorners(const cv::Mat& image, const Settings& s) {
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(image, corners, s.maxCorners, s.quality, s.minDistance, cv::noArray(),
                            s.blockSize, false);
    return corners;
}

// Both find corners on every image given here, so an empty answer would not pass unnoticed.
void ExpectSameCorners(const cv::Mat& image, const Settings& s, const std::string& what) {
    const std::vector<cv::Point2f> expected = OpenCvCorners(image, s);
    const std::vector<cv::Point2f> actual =
        algorithm::OutlineCornerFeatures(image, s.maxCorners, s.quality, s.minDistance, s.blockSize);
    EXPECT_FALSE(expected.empty()) << what;
    EXPECT_EQ(actual, expected) << what << " (block " << s.blockSize << ", distance " << s.minDistance
                                << ", at most " << s.maxCorners << ")";
}

// The outline of a sheet turned by turnDegrees, one pixel thick, as the page outline draws it.
cv::Mat SheetOutline(cv::Size size, cv::Size2f sheet, float turnDegrees) {
    cv::Mat image = cv::Mat::zeros(size, CV_8UC1);
    const cv::RotatedRect rect(cv::Point2f(size.width / 2.0f, size.height / 2.0f), sheet, turnDegrees);
    cv::Point2f corners[4];
    rect.points(corners);
    std::vector<std::vector<cv::Point>> contour(1);
    for (const cv::Point2f& c : corners) contour[0].emplace_back(cvRound(c.x), cvRound(c.y));
    cv::drawContours(image, contour, 0, cv::Scalar(255), 1, cv::LINE_8);
    return image;
}

TEST(OutlineCornerFeatures, SameAsOpenCvOnSheetOutlines) {
    const Settings pageSettings{20, 0.01, 25.2, 21};
    for (float turn : {1.5f, -3.0f}) {
        ExpectSameCorners(SheetOutline(cv::Size(2479, 3508), cv::Size2f(2200, 3150), turn), pageSettings,
                          "A4 outline turned " + std::to_string(turn));
    }
    for (float turn : {0.0f, 1.5f, -3.0f, 7.0f, 30.0f}) {
        ExpectSameCorners(SheetOutline(cv::Size(1000, 1400), cv::Size2f(850, 1200), turn), {20, 0.01, 9.6, 8},
                          "small outline turned " + std::to_string(turn));
    }
    // An outline running along the image border.
    cv::Mat framed = cv::Mat::zeros(600, 500, CV_8UC1);
    cv::rectangle(framed, cv::Rect(0, 0, 500, 600), cv::Scalar(255), 1);
    ExpectSameCorners(framed, pageSettings, "outline on the border");
}

TEST(OutlineCornerFeatures, SameAsOpenCvOnRandomBinaryImages) {
    cv::RNG rng(20261214);
    const std::vector<Settings> settings{
        {20, 0.01, 25.2, 21}, {0, 0.05, 0.5, 3}, {5, 0.01, 9.6, 8}, {50, 0.2, 3.0, 4}};
    for (int round = 0; round < 12; ++round) {
        // One draw per statement: the order in which a call's arguments are evaluated differs
        // between compilers, and with it the images.
        const int height = rng.uniform(20, 700);
        const int width = rng.uniform(20, 700);
        const cv::Size size(width, height);
        cv::Mat image = cv::Mat::zeros(size, CV_8UC1);
        if (round % 4 == 3) {
            // Dense noise: every window full of gradients.
            cv::Mat noise(size, CV_8UC1);
            rng.fill(noise, cv::RNG::UNIFORM, 0, 2);
            image = noise * 255;
        } else {
            for (int i = 0; i < 6; ++i) {
                const int ay = rng.uniform(0, size.height);
                const int ax = rng.uniform(0, size.width);
                const int by = rng.uniform(0, size.height);
                const int bx = rng.uniform(0, size.width);
                const int thickness = rng.uniform(1, 3);
                cv::line(image, cv::Point(ax, ay), cv::Point(bx, by), cv::Scalar(255), thickness, cv::LINE_8);
            }
            const int x = rng.uniform(0, size.width);
            const int y = rng.uniform(0, size.height);
            image.at<uchar>(y, x) = 255;
        }
        for (const Settings& s : settings) {
            ExpectSameCorners(image, s, "random image " + std::to_string(round));
        }
    }
}

TEST(OutlineCornerFeatures, NoSetPixelGivesNoCorners) {
    const cv::Mat black = cv::Mat::zeros(300, 200, CV_8UC1);
    EXPECT_TRUE(algorithm::OutlineCornerFeatures(black, 20, 0.01, 25.2, 21).empty());
    EXPECT_TRUE(OpenCvCorners(black, {20, 0.01, 25.2, 21}).empty());
}

}  // namespace
