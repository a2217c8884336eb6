// The page outline and the cut line trace their edges row by row instead of through cv::Canny (and,
// for the outline, instead of a grey copy and cv::GaussianBlur first). These tests hold the row
// route to OpenCV's, sample for sample, on the realistic sample pages, on sheets lying on a dark
// bed and on double-page scans (grey, colour and four-channel forms), and on random images of
// awkward sizes, contents and thresholds, where the thinning's direction classes and the growth of
// the edges from their seeds are exercised at every border.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "SampleDifference.h"
#include "SamplePages.h"
#include "ScanPages.h"
#include "internal/CannyEdges.h"
#include "internal/GreyConversion.h"

namespace {

// The plain route of the outline: red-first grey copy, 3 x 3 Gaussian, Canny.
cv::Mat PlainBlurredEdges(const cv::Mat& page, double low, double high) {
    cv::Mat grey = algorithm::MakeRedFirstGreyCopy(page);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REFLECT_101);
    cv::Mat edges;
    cv::Canny(grey, edges, low, high, 3, false);
    return edges;
}

cv::Mat OpenCvEdges(const cv::Mat& grey, double low, double high) {
    cv::Mat edges;
    cv::Canny(grey, edges, low, high, 3, false);
    return edges;
}

cv::Mat RowEdges(const cv::Mat& grey, double low, double high) {
    cv::Mat edges;
    algorithm::CannyEdges(grey, edges, low, high);
    return edges;
}

cv::Mat RowBlurredEdges(const cv::Mat& page, double low, double high) {
    cv::Mat edges;
    algorithm::BlurredGreyCannyEdges(page, edges, low, high);
    return edges;
}

// Grey, colour and four-channel forms of a page, and a window into a larger page (rows a stride
// apart), as the detectors may be handed them.
std::vector<std::pair<std::string, cv::Mat>> Forms(const cv::Mat& page) {
    cv::Mat grey, colour, withAlpha;
    if (page.channels() == 1) {
        grey = page;
        cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
    } else {
        colour = page;
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    }
    // Tint the colour form so that the red-first and blue-first readings differ.
    colour = colour.clone();
    colour.forEach<cv::Vec3b>(
        [](cv::Vec3b& p, const int* at) { p[0] = static_cast<uchar>(p[0] * (at[1] % 7) / 6); });
    cv::cvtColor(colour, withAlpha, cv::COLOR_BGR2BGRA);
    const cv::Rect inner(3, 5, std::max(1, page.cols - 10), std::max(1, page.rows - 12));
    return {{"grey", grey}, {"colour", colour}, {"four channels", withAlpha}, {"window", colour(inner)}};
}

TEST(CannyEdgesEquivalence, SamplePagesSheetsAndDoublePages) {
    std::vector<std::pair<std::string, cv::Mat>> pages;
    for (const auto& sample : testpages::DrawSampleSet(300, 1))
        pages.emplace_back(sample.name, sample.pages.front());
    testpages::SheetOnBedOptions sheet;
    sheet.channels = 3;
    sheet.turnDegrees = -2.5;
    pages.emplace_back("sheet on bed", testpages::DrawSheetOnBed(sheet).image);
    testpages::DoublePageOptions book;
    book.bedBefore = 40;
    pages.emplace_back("double page", testpages::DrawDoublePage(book).image);

    int compared = 0;
    for (const auto& [name, page] : pages) {
        for (const auto& [form, image] : Forms(page)) {
            // The four-channel and window forms of the drawn scans; grey and colour of every page.
            if ((form == "four channels" || form == "window") && name.find('.') != std::string::npos)
                continue;
            // The outline's thresholds on every form; a pair given high first on the grey form.
            for (const auto& [low, high] : {std::pair<double, double>{50.0, 100.0}, {120.5, 30.2}}) {
                if (low > high && form != "grey") continue;
                EXPECT_EQ(Difference(PlainBlurredEdges(image, low, high), RowBlurredEdges(image, low, high)),
                          "")
                    << name << ", " << form << ", thresholds " << low << " / " << high;
                ++compared;
            }
            if (image.channels() != 1) continue;
            // The cut line's kind of thresholds (a third of a level, the level) on the unblurred page.
            for (const auto& [low, high] : {std::pair<double, double>{33.3, 100.0}, {5.0, 12.9}}) {
                EXPECT_EQ(Difference(OpenCvEdges(image, low, high), RowEdges(image, low, high)), "")
                    << name << ", " << form << ", thresholds " << low << " / " << high;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 40);
}

TEST(CannyEdgesEquivalence, RandomImagesSizesAndThresholds) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        cv::RNG rng(seed);
        // Sizes down to a single row, column or sample.
        const int rows = seed % 10 == 0 ? 1 + static_cast<int>(seed % 3) : rng.uniform(1, 180);
        const int cols = seed % 10 == 5 ? 1 + static_cast<int>(seed % 4) : rng.uniform(1, 180);
        const int channels = seed % 3 == 0 ? 1 : (seed % 3 == 1 ? 3 : 4);
        cv::Mat image(rows, cols, CV_8UC(channels));
        switch (seed % 4) {
            case 0:  // noise: edges everywhere, long chains through candidates
                rng.fill(image, cv::RNG::UNIFORM, 0, 256);
                break;
            case 1: {  // smooth ramps and discs: gradients at every direction
                image.setTo(cv::Scalar::all(rng.uniform(0, 256)));
                for (int k = 0; k < 6; ++k)
                    cv::circle(image, cv::Point(rng.uniform(0, cols), rng.uniform(0, rows)),
                               rng.uniform(1, 60), cv::Scalar::all(rng.uniform(0, 256)), -1, cv::LINE_AA);
                cv::GaussianBlur(image, image, cv::Size(7, 7), rng.uniform(0.5, 3.0));
                break;
            }
            case 2: {  // ink strokes on paper with a little noise
                image.setTo(cv::Scalar::all(235));
                for (int k = 0; k < 12; ++k)
                    cv::line(image, cv::Point(rng.uniform(0, cols), rng.uniform(0, rows)),
                             cv::Point(rng.uniform(0, cols), rng.uniform(0, rows)),
                             cv::Scalar::all(rng.uniform(0, 90)), rng.uniform(1, 4), cv::LINE_AA);
                cv::Mat noise(rows, cols, image.type());
                rng.fill(noise, cv::RNG::UNIFORM, 0, 12);
                image -= noise;
                break;
            }
            default:  // few grey levels: many equal magnitudes side by side
                rng.fill(image, cv::RNG::UNIFORM, 0, 4);
                image *= 60;
                break;
        }
        const double low = rng.uniform(0.0, 200.0);
        const double high = rng.uniform(0.0, 400.0);
        ASSERT_EQ(Difference(PlainBlurredEdges(image, low, high), RowBlurredEdges(image, low, high)), "")
            << "seed " << seed << ", " << cols << " x " << rows << " x " << channels << ", thresholds " << low
            << " / " << high;
        if (channels == 1) {
            ASSERT_EQ(Difference(OpenCvEdges(image, low, high), RowEdges(image, low, high)), "")
                << "seed " << seed << ", " << cols << " x " << rows << ", thresholds " << low << " / "
                << high;
        }
    }
}

TEST(CannyEdgesEquivalence, EmptyImagesGiveNoEdgesAndOtherDepthsAreOpenCvs) {
    cv::Mat edges(3, 3, CV_8UC1, cv::Scalar(7));
    algorithm::CannyEdges(cv::Mat(), edges, 50.0, 100.0);
    EXPECT_TRUE(edges.empty());
    edges = cv::Mat(3, 3, CV_8UC1, cv::Scalar(7));
    algorithm::BlurredGreyCannyEdges(cv::Mat(), edges, 50.0, 100.0);
    EXPECT_TRUE(edges.empty());

    // OpenCV's Canny takes 8-bit samples only; the row route refuses what it refuses.
    const cv::Mat deep(40, 30, CV_16UC1, cv::Scalar(1000));
    cv::Mat out;
    EXPECT_THROW(algorithm::CannyEdges(deep, out, 50.0, 100.0), cv::Exception);
    EXPECT_THROW(algorithm::BlurredGreyCannyEdges(deep, out, 50.0, 100.0), cv::Exception);
    EXPECT_THROW(PlainBlurredEdges(deep, 50.0, 100.0), cv::Exception);
}

}  // namespace
