// The sample scans' truth masks, which the content-loss measurement scores a cleaner against:
// asking for them must not change a pixel of the samples, and each mask must hold what it names.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <map>
#include <set>
#include <string>

#include "SamplePages.h"

namespace {

constexpr int kDpi = 100;
constexpr unsigned kSeed = 3;

cv::Mat Grey(const cv::Mat& page) {
    cv::Mat grey = page;
    if (page.channels() == 3) cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

TEST(SampleTruth, LeavesThePixelsOfTheSamplesAsTheyAre) {
    const auto plain = testpages::DrawSampleSet(kDpi, kSeed);
    const auto withTruth = testpages::DrawSampleSet(kDpi, kSeed, true);
    ASSERT_EQ(plain.size(), withTruth.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_TRUE(plain[i].truth.empty()) << plain[i].name;
        ASSERT_EQ(plain[i].pages.size(), withTruth[i].pages.size()) << plain[i].name;
        for (size_t p = 0; p < plain[i].pages.size(); ++p) {
            EXPECT_EQ(cv::norm(plain[i].pages[p], withTruth[i].pages[p], cv::NORM_INF), 0.0) << plain[i].name;
        }
    }
}

TEST(SampleTruth, EachMaskHoldsWhatItNames) {
    // Sample -> the masks of its pages ("page:what").
    const std::map<std::string, std::set<std::string>> expected = {
        {"skewed-with-borders.png", {"0:text", "0:borders"}},
        {"punch-holes.png", {"0:text", "0:holes"}},
        {"specks.png", {"0:text", "0:specks", "0:blot"}},
        {"red-stamp.jpg", {"0:text", "0:stamp"}},
        {"double-page.png", {"0:text"}},
        {"on-dark-bed.png", {"0:text", "0:bed"}},
        {"booklet.tif", {"0:text", "1:text", "1:holes"}},
    };
    const auto samples = testpages::DrawSampleSet(kDpi, kSeed, true);
    ASSERT_EQ(samples.size(), expected.size());
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        ASSERT_EQ(expected.count(sample.name), 1u);
        std::set<std::string> found;
        std::map<int, cv::Mat> text;
        for (const auto& truth : sample.truth) {
            found.insert(std::to_string(truth.page) + ":" + truth.what);
            if (truth.what == "text") text[truth.page] = truth.mask;
        }
        EXPECT_EQ(found, expected.at(sample.name));
        for (const auto& truth : sample.truth) {
            SCOPED_TRACE(truth.what);
            ASSERT_GE(truth.page, 0);
            ASSERT_LT(truth.page, static_cast<int>(sample.pages.size()));
            const cv::Mat& page = sample.pages[static_cast<size_t>(truth.page)];
            ASSERT_EQ(truth.mask.type(), CV_8UC1);
            ASSERT_EQ(truth.mask.size(), page.size());
            const int pixels = cv::countNonZero(truth.mask);
            EXPECT_GT(pixels, 0);
            if (truth.what == "text") continue;
            // A defect never claims a text pixel, so "text kept" and "defect removed" never count
            // the same pixel.
            EXPECT_EQ(cv::countNonZero(truth.mask & text[truth.page]), 0);
            if (truth.what == "stamp") {
                // Red: the red channel well above the blue one on most of the stamp's pixels.
                std::vector<cv::Mat> planes;
                cv::split(page, planes);
                cv::Mat red;
                cv::subtract(planes[2], planes[0], red, truth.mask, CV_16S);
                EXPECT_GT(cv::countNonZero((red > 60) & truth.mask), pixels * 3 / 4);
            } else {
                // Dark on the page as drawn (sensor noise of a few grey levels aside).
                EXPECT_GT(cv::countNonZero((Grey(page) < 128) & truth.mask), pixels * 9 / 10);
            }
        }
    }
}

}  // namespace
