// The cut line, the tables and the main region reduce their working copies with the toolkit's
// area averaging instead of cv::resize(INTER_AREA). These tests hold the two to the same image, sample for
// sample, on the realistic sample pages (grey and binarised, at the working size the cut line uses) and on
// random images of awkward sizes and factors.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "SampleDifference.h"
#include "SamplePages.h"
#include "internal/AreaReduction.h"

namespace {

cv::Mat OpenCvReduction(const cv::Mat& src, double factor) {
    cv::Mat dst;
    cv::resize(src, dst, cv::Size(), factor, factor, cv::INTER_AREA);
    return dst;
}

// The factors the detectors use: a working long side over the page's (1760 pixels for the cut
// line, 1000 for the tables and the main region).
double WorkingFactor(const cv::Mat& page, float workingLongSide) {
    return workingLongSide / static_cast<float>(std::max(page.rows, page.cols));
}

TEST(AreaReductionEquivalence, SamplePagesGreyAndBinarisedAtTheWorkingSize) {
    int compared = 0;
    for (unsigned seed : {1u}) {
        for (const auto& sample : testpages::DrawSampleSet(300, seed)) {
            cv::Mat grey;
            const cv::Mat& page = sample.pages.front();
            if (page.channels() == 3)
                cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
            else
                grey = page;
            cv::Mat binary;
            cv::threshold(grey, binary, 0.0, 255.0, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
            for (float workingLongSide : {1760.0f, 1000.0f}) {
                const double factor = WorkingFactor(grey, workingLongSide);
                for (const cv::Mat* image : {&grey, &binary}) {
                    cv::Mat ours;
                    algorithm::ReduceByArea(*image, ours, factor);
                    EXPECT_EQ(Difference(OpenCvReduction(*image, factor), ours), "")
                        << sample.name << " seed " << seed << (image == &binary ? " binarised" : " grey")
                        << " to " << workingLongSide;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GE(compared, 8);
}

TEST(AreaReductionEquivalence, RandomImagesSizesAndFactors) {
    for (unsigned seed = 0; seed < 400; ++seed) {
        cv::RNG rng(seed);
        const int rows = rng.uniform(1, 400);
        const int cols = rng.uniform(1, 400);
        cv::Mat image(rows, cols, CV_8UC1);
        switch (seed % 3) {
            case 0:
                rng.fill(image, cv::RNG::UNIFORM, 0, 256);
                break;
            case 1: {  // binary ink on paper, as the binarised working copy
                rng.fill(image, cv::RNG::UNIFORM, 0, 256);
                image = image > rng.uniform(100, 250);
                break;
            }
            default:  // bright paper with a few dark samples
                rng.fill(image, cv::RNG::UNIFORM, 0, 256);
                image.setTo(255, image > rng.uniform(5, 80));
                break;
        }
        // Factors near one half (the cut line's), arbitrary ones, and float-rounded ones.
        const double factors[] = {rng.uniform(0.02, 0.98), rng.uniform(0.45, 0.55),
                                  static_cast<double>(static_cast<float>(rng.uniform(0.1, 0.9)))};
        for (double factor : factors) {
            cv::Mat ours;
            if (cvRound(cols * factor) == 0 || cvRound(rows * factor) == 0) {
                // Nothing left of the image: OpenCV refuses, and so does the reduction.
                EXPECT_THROW(algorithm::ReduceByArea(image, ours, factor), cv::Exception);
                continue;
            }
            algorithm::ReduceByArea(image, ours, factor);
            ASSERT_EQ(Difference(OpenCvReduction(image, factor), ours), "")
                << "seed " << seed << ", " << cols << " x " << rows << ", factor " << factor;
        }
    }
}

// A binarised page is mostly zero: rows without ink and rows whose ink spans a few columns at
// either end, down to a single sample in the first or last column, and a page without any ink.
TEST(AreaReductionEquivalence, ZeroRowsAndShortInkSpans) {
    for (unsigned seed = 0; seed < 120; ++seed) {
        cv::RNG rng(seed);
        const int rows = rng.uniform(2, 300);
        const int cols = rng.uniform(2, 300);
        cv::Mat image = cv::Mat::zeros(rows, cols, CV_8UC1);
        const int marks = static_cast<int>(seed % 6);  // 0: no ink at all
        for (int k = 0; k < marks; ++k) {
            const int y = rng.uniform(0, rows);
            switch (k % 3) {
                case 0:
                    image.at<uchar>(y, 0) = 255;
                    break;
                case 1:
                    image.at<uchar>(y, cols - 1) = 255;
                    break;
                default:
                    cv::line(image, cv::Point(rng.uniform(0, cols), y), cv::Point(rng.uniform(0, cols), y),
                             cv::Scalar(255), 1, cv::LINE_8);
                    break;
            }
        }
        for (double factor : {rng.uniform(0.05, 0.95), rng.uniform(0.45, 0.55)}) {
            if (cvRound(cols * factor) == 0 || cvRound(rows * factor) == 0) continue;
            cv::Mat ours;
            algorithm::ReduceByArea(image, ours, factor);
            ASSERT_EQ(Difference(OpenCvReduction(image, factor), ours), "")
                << "seed " << seed << ", " << cols << " x " << rows << ", factor " << factor;
        }
    }
}

TEST(AreaReductionEquivalence, OutputMayBeTheInput) {
    cv::RNG rng(11);
    cv::Mat image(211, 157, CV_8UC1);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat expected = OpenCvReduction(image, 0.3);
    algorithm::ReduceByArea(image, image, 0.3);
    EXPECT_EQ(Difference(expected, image), "");
}

TEST(AreaReductionEquivalence, WholeCellsOtherTypesAndEnlargementsAreOpenCvs) {
    cv::RNG rng(7);
    cv::Mat grey(301, 233, CV_8UC1);
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    cv::Mat colour(97, 131, CV_8UC3);
    rng.fill(colour, cv::RNG::UNIFORM, 0, 256);
    struct Case {
        const cv::Mat* image;
        double factor;
    };
    for (const Case& c : {Case{&grey, 0.5}, Case{&grey, 0.25}, Case{&grey, 1.0 / 3.0}, Case{&grey, 1.5},
                          Case{&colour, 0.37}}) {
        cv::Mat ours;
        algorithm::ReduceByArea(*c.image, ours, c.factor);
        const cv::Mat expected = OpenCvReduction(*c.image, c.factor);
        ASSERT_EQ(ours.size(), expected.size()) << c.factor;
        EXPECT_EQ(cv::norm(ours, expected, cv::NORM_INF), 0.0) << c.factor;
    }
}

}  // namespace
