// The skew measurement computes its binary and smeared images with its own histogram, row
// dilation and framed contour tracing instead of cv::threshold(THRESH_OTSU), cv::dilate and
// cv::findContours. These tests hold the two routes to the same threshold, the same images, the
// same contours and the same angle, on generated pages and on random images of awkward sizes.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "TestPages.h"
#include "internal/FramedContourImage.h"
#include "internal/GreyLevels.h"
#include "internal/HorizontalDilation.h"
#include "internal/OtsuThreshold.h"

namespace {

constexpr double kNominalThreshold = 220.0;  // ignored by OpenCV when THRESH_OTSU is set

// Opens the protected steps for the tests.
class DeskewProbe : public CImageAlgorithmDeskew {
public:
    using CImageAlgorithmDeskew::AngleLevels;

    float Scale() const { return scale; }
    void SetScale(float value) { scale = value; }
    bool Prepare(cv::Mat& image, cv::Mat& grey, cv::Mat& binary, cv::Mat& smeared) {
        return Preprocess(image, grey, binary, smeared);
    }
    void Vote(cv::Mat& smeared, AngleLevels& levels) { GetAngleLevelFromBlock(smeared, levels); }
    void Decide(AngleLevels& levels, float& angle) { ComputeSkewByAngleLevel(levels, angle); }
};

// The plain OpenCV route: Otsu threshold inverted, then dilation by a (2h + 1) x 1 rectangle.
struct PlainImages {
    double threshold = 0.0;
    cv::Mat binary;
    cv::Mat smeared;
};

PlainImages PlainPreprocess(const cv::Mat& grey, int halfWidth) {
    PlainImages plain;
    plain.threshold =
        cv::threshold(grey, plain.binary, kNominalThreshold, 255.0, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halfWidth + 1, 1));
    cv::dilate(plain.binary, plain.smeared, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    return plain;
}

int HalfWidthOf(const cv::Mat& image) {
    const float scale = static_cast<float>(std::max(image.rows, image.cols)) / 3508.0f;
    return static_cast<int>(std::round(scale * 24.0f));
}

bool SameImage(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

bool SameContours(const std::vector<std::vector<cv::Point>>& a,
                  const std::vector<std::vector<cv::Point>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Random grey images of several kinds and awkward sizes; seed decides everything.
cv::Mat RandomGrey(unsigned seed) {
    cv::RNG rng(seed);
    const int rows = rng.uniform(1, 90);
    const int cols = rng.uniform(1, 300);
    cv::Mat image(rows, cols, CV_8UC1);
    switch (seed % 6) {
        case 0:  // every level
            rng.fill(image, cv::RNG::UNIFORM, 0, 256);
            break;
        case 1: {  // mostly paper with a few dark samples
            rng.fill(image, cv::RNG::UNIFORM, 0, 256);
            image.setTo(255, image > rng.uniform(5, 80));
            break;
        }
        case 2: {  // two noisy classes
            cv::Mat noise(rows, cols, CV_32F);
            rng.fill(noise, cv::RNG::NORMAL, 0.0, rng.uniform(2.0, 25.0));
            cv::Mat classes(rows, cols, CV_8UC1);
            rng.fill(classes, cv::RNG::UNIFORM, 0, 2);
            cv::Mat levels;
            classes.convertTo(levels, CV_32F, rng.uniform(40.0, 150.0), rng.uniform(20.0, 90.0));
            cv::Mat sum = levels + noise;
            sum.convertTo(image, CV_8U);  // saturates
            break;
        }
        case 3:  // a narrow band of levels
            rng.fill(image, cv::RNG::UNIFORM, 100, 100 + rng.uniform(1, 6));
            break;
        case 4: {  // uniform stripes of 16 or more samples at changing levels, a few specks
            for (int y = 0; y < rows; ++y) {
                uchar* row = image.ptr<uchar>(y);
                int x = 0;
                while (x < cols) {
                    const int width = rng.uniform(1, 70);
                    const uchar level =
                        static_cast<uchar>(rng.uniform(0, 3) == 0 ? rng.uniform(0, 256) : 255);
                    for (int k = x; k < std::min(cols, x + width); ++k) row[k] = level;
                    x += width;
                }
            }
            break;
        }
        default:  // dark page with bright samples
            rng.fill(image, cv::RNG::UNIFORM, 0, 256);
            image.setTo(0, image < rng.uniform(150, 250));
            break;
    }
    return image;
}

// Grey and colour pages drawn by code, the A4 reference size among them.
struct PageCase {
    std::string name;
    cv::Mat page;
};

std::vector<PageCase> GeneratedPages() {
    std::vector<PageCase> pages;
    const cv::Mat text = testpages::DrawTextPage();
    pages.push_back({"skew_plus_1_7", testpages::SkewPage(text, 1.7)});
    pages.push_back({"skew_minus_3_1", testpages::SkewPage(text, -3.1)});
    pages.push_back({"straight", text});

    cv::Mat bordered = testpages::SkewPage(text, 0.9);
    testpages::AddBlackBorder(bordered, 40, 0, 0, 25);  // ink touching the image border
    pages.push_back({"black_border", bordered});

    testpages::TextPageOptions colour;
    colour.channels = 3;
    colour.seed = 4;
    const cv::Mat colourPage = testpages::SkewPage(testpages::DrawTextPage(colour), -1.4);
    pages.push_back({"colour", colourPage});
    cv::Mat alpha;
    cv::cvtColor(colourPage, alpha, cv::COLOR_BGR2BGRA);
    pages.push_back({"colour_alpha", alpha});

    testpages::TextPageOptions half;
    half.rows = testpages::kA4Rows / 2 + 1;  // odd size, kernel 25
    half.cols = testpages::kA4Cols / 2;
    half.marginLeft = half.marginRight = 125;
    half.marginTop = half.marginBottom = 150;
    half.lineSpacing = 35;
    half.fontScale = 0.8;
    half.thickness = 2;
    pages.push_back({"half_resolution", testpages::SkewPage(testpages::DrawTextPage(half), 2.2)});

    pages.push_back({"rules", testpages::DrawHorizontalRulesPage()});
    pages.push_back({"blank", cv::Mat(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255))});
    return pages;
}

const std::vector<PageCase>& Pages() {
    static const std::vector<PageCase> pages = GeneratedPages();
    return pages;
}

cv::Mat GreyOf(const cv::Mat& page) {
    if (page.channels() == 1) return page;
    cv::Mat grey;
    cv::cvtColor(page, grey, page.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
    return grey;
}

// ---- Otsu threshold ----

TEST(DeskewOtsu, ThresholdEqualsOpenCvOnRandomImages) {
    for (unsigned seed = 0; seed < 240; ++seed) {
        const cv::Mat image = RandomGrey(seed);
        cv::Mat ignored;
        const double expected =
            cv::threshold(image, ignored, kNominalThreshold, 255.0, cv::THRESH_BINARY | cv::THRESH_OTSU);
        ASSERT_EQ(algorithm::OtsuThreshold(image), expected)
            << "seed " << seed << ", " << image.rows << " x " << image.cols;
    }
}

TEST(DeskewOtsu, ThresholdEqualsOpenCvOnPagesAndDegenerateImages) {
    std::vector<std::pair<std::string, cv::Mat>> images;
    for (const PageCase& page : Pages()) images.emplace_back(page.name, GreyOf(page.page));
    for (int level : {0, 1, 128, 254, 255}) {
        images.emplace_back("constant_" + std::to_string(level), cv::Mat(37, 53, CV_8UC1, cv::Scalar(level)));
    }
    images.emplace_back("single_sample", cv::Mat(1, 1, CV_8UC1, cv::Scalar(7)));
    cv::Mat twoLevels(64, 64, CV_8UC1, cv::Scalar(255));
    twoLevels(cv::Rect(0, 0, 64, 5)).setTo(30);
    images.emplace_back("two_levels", twoLevels);
    // One ink sample on an A4 page: its class weight is below FLT_EPSILON, so no split counts.
    cv::Mat oneInk(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255));
    oneInk.at<uchar>(100, 100) = 0;
    images.emplace_back("one_ink_sample_a4", oneInk);
    // A region of interest whose rows are not contiguous.
    images.emplace_back("roi", RandomGrey(7)(cv::Rect(3, 0, 20, 1)));

    for (const auto& [name, image] : images) {
        cv::Mat ignored;
        const double expected =
            cv::threshold(image, ignored, kNominalThreshold, 255.0, cv::THRESH_BINARY | cv::THRESH_OTSU);
        EXPECT_EQ(algorithm::OtsuThreshold(image), expected) << name;
    }
}

TEST(DeskewOtsu, CountsEqualOpenCvHistogram) {
    // Uniform blocks, runs of them across level changes and row ends, and the per-sample path.
    for (unsigned seed : {1u, 4u, 10u, 16u, 22u, 2u}) {
        cv::Mat image = RandomGrey(seed);
        const cv::Mat roi = image(cv::Rect(0, 0, std::max(1, image.cols - 1), image.rows));
        for (const cv::Mat& m : {image, roi}) {
            const algorithm::GreyLevelCounts counts = algorithm::CountGreyLevels(m);
            const cv::Mat expected = algorithm::GreyHistogram(m);
            for (int level = 0; level < 256; ++level) {
                ASSERT_EQ(counts[level], static_cast<int64_t>(expected.at<float>(level)))
                    << "seed " << seed << " level " << level;
            }
        }
    }
    EXPECT_EQ(algorithm::OtsuThreshold(cv::Mat()), 0) << "empty image";
}

// ---- horizontal dilation ----

TEST(DeskewSmear, RowDilationEqualsOpenCvDilate) {
    const cv::Size sizes[] = {{1, 1}, {5, 3}, {1, 17}, {97, 31}, {257, 64}, {1000, 9}};
    const int halfWidths[] = {0, 1, 2, 3, 5, 8, 15, 16, 24, 31, 32, 33, 48, 64, 100, 600};
    cv::RNG rng(11);
    for (const cv::Size& size : sizes) {
        for (int halfWidth : halfWidths) {
            for (int kind = 0; kind < 3; ++kind) {
                cv::Mat image(size, CV_8UC1);
                rng.fill(image, cv::RNG::UNIFORM, 0, 256);
                if (kind == 0) image = (image > 250);  // sparse ink, 0 / 255
                if (kind == 1) image = (image > 60);   // dense ink, 0 / 255
                // kind 2: any grey levels (dilation is the running maximum)
                const cv::Mat kernel =
                    cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halfWidth + 1, 1));
                cv::Mat expected;
                cv::dilate(image, expected, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);

                cv::Mat dilated;
                algorithm::DilateHorizontally(image, dilated, halfWidth);
                ASSERT_TRUE(SameImage(dilated, expected)) << size << " h " << halfWidth << " kind " << kind;

                cv::Mat inPlace = image.clone();
                algorithm::DilateHorizontally(inPlace, inPlace, halfWidth);
                ASSERT_TRUE(SameImage(inPlace, expected)) << "in place, " << size << " h " << halfWidth;
            }
        }
    }
}

TEST(DeskewSmear, InkNearRowEndsEqualsOpenCvDilate) {
    // The passes run only over the reach of a row's ink; ink at either end, single samples and
    // short rows against wide kernels test the limits of that reach.
    cv::RNG rng(17);
    for (int cols = 1; cols <= 70; ++cols) {
        for (int halfWidth = 0; halfWidth <= 40; ++halfWidth) {
            cv::Mat image(6, cols, CV_8UC1, cv::Scalar(0));
            image.at<uchar>(0, cols - 1) = 255;
            image.at<uchar>(1, 0) = 255;
            image.at<uchar>(2, rng.uniform(0, cols)) = 200;
            image.at<uchar>(3, 0) = 255;
            image.at<uchar>(3, cols - 1) = 255;
            for (int y = 4; y < 6; ++y) {
                for (int k = 0; k < 3; ++k) image.at<uchar>(y, rng.uniform(0, cols)) = 255;
            }
            const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halfWidth + 1, 1));
            cv::Mat expected;
            cv::dilate(image, expected, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
            cv::Mat dilated;
            algorithm::DilateHorizontally(image, dilated, halfWidth);
            ASSERT_TRUE(SameImage(dilated, expected)) << "cols " << cols << " h " << halfWidth;
        }
    }
}

TEST(DeskewSmear, DilationOfRegionOfInterestStaysInsideIt) {
    // Samples left and right of the region must not leak into it: the border is empty, as for
    // cv::dilate with BORDER_ISOLATED (without it OpenCV reads the parent image).
    cv::Mat big(20, 300, CV_8UC1, cv::Scalar(255));
    cv::Mat roi = big(cv::Rect(100, 5, 50, 10));
    roi.setTo(0);
    roi.at<uchar>(3, 10) = 255;
    cv::Mat dilated;
    algorithm::DilateHorizontally(roi, dilated, 24);
    cv::Mat expected;
    cv::dilate(roi, expected, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(49, 1)), cv::Point(-1, -1),
               1, cv::BORDER_CONSTANT | cv::BORDER_ISOLATED);
    EXPECT_TRUE(SameImage(dilated, expected));
    EXPECT_EQ(cv::countNonZero(dilated), 35);  // columns 0 .. 34 of row 3
}

TEST(DeskewSmear, InkRowsEqualThresholdThenDilate) {
    cv::RNG rng(5);
    for (int halfWidth : {0, 1, 7, 24, 48}) {
        for (int threshold : {0, 1, 100, 200, 254}) {
            for (int cols : {1, 15, 16, 17, 333}) {
                cv::Mat grey(7, cols, CV_8UC1);
                rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
                cv::Mat binary;
                cv::threshold(grey, binary, threshold, 255.0, cv::THRESH_BINARY_INV);
                cv::Mat expected;
                cv::dilate(binary, expected,
                           cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * halfWidth + 1, 1)),
                           cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);

                cv::Mat smeared(grey.size(), CV_8UC1, cv::Scalar(9));
                algorithm::HorizontalDilation rows(cols, halfWidth);
                for (int y = 0; y < grey.rows; ++y) {
                    rows.DilateInkRow(grey.ptr<uchar>(y), static_cast<uchar>(threshold),
                                      smeared.ptr<uchar>(y));
                }
                ASSERT_TRUE(SameImage(smeared, expected))
                    << "h " << halfWidth << " threshold " << threshold << " cols " << cols;
            }
        }
    }
}

// ---- framed contour tracing ----

TEST(DeskewFramedContours, SameContoursAsFindContours) {
    // Blobs with holes, blobs touching every border, single samples and lines.
    cv::RNG rng(3);
    std::vector<cv::Mat> images;
    for (int i = 0; i < 6; ++i) {
        cv::Mat image(rng.uniform(1, 120), rng.uniform(1, 160), CV_8UC1, cv::Scalar(0));
        for (int k = 0; k < 12; ++k) {
            const cv::Point centre(rng.uniform(-5, image.cols + 5), rng.uniform(-5, image.rows + 5));
            if (k % 3 == 0) {
                cv::circle(image, centre, rng.uniform(1, 30), cv::Scalar(255), rng.uniform(-1, 4));
            } else {
                cv::rectangle(image, cv::Rect(centre, cv::Size(rng.uniform(1, 60), rng.uniform(1, 20))),
                              cv::Scalar(k % 2 ? 255 : 1), -1);
            }
        }
        images.push_back(image);
    }
    cv::Mat noise(50, 70, CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 2);
    images.push_back(noise);
    images.push_back(cv::Mat(30, 30, CV_8UC1, cv::Scalar(255)));  // one blob filling the image
    images.push_back(cv::Mat(30, 30, CV_8UC1, cv::Scalar(0)));    // nothing
    const cv::Mat& page = Pages().front().page;
    images.push_back(PlainPreprocess(page, HalfWidthOf(page)).smeared);

    for (size_t i = 0; i < images.size(); ++i) {
        for (int mode : {cv::RETR_LIST, cv::RETR_EXTERNAL, cv::RETR_CCOMP, cv::RETR_TREE}) {
            for (int method : {cv::CHAIN_APPROX_SIMPLE, cv::CHAIN_APPROX_NONE}) {
                std::vector<std::vector<cv::Point>> expected;
                cv::findContours(images[i], expected, mode, method);

                algorithm::FramedContourImage framed(images[i].rows, images[i].cols);
                images[i].copyTo(framed.Inside());
                std::vector<std::vector<cv::Point>> contours(3);  // stale entries are replaced
                framed.FindContours(contours, mode, method);
                ASSERT_TRUE(SameContours(contours, expected))
                    << "image " << i << " mode " << mode << " method " << method << ": " << contours.size()
                    << " contours, expected " << expected.size();
            }
        }
    }
}

// ---- whole measurement ----

TEST(DeskewEquivalence, PreprocessImagesEqualOpenCvRoute) {
    for (const PageCase& c : Pages()) {
        cv::Mat page = c.page.clone();
        DeskewProbe probe;
        cv::Mat grey;
        cv::Mat binary;
        cv::Mat smeared;
        ASSERT_TRUE(probe.Prepare(page, grey, binary, smeared)) << c.name;
        const PlainImages plain = PlainPreprocess(GreyOf(c.page), HalfWidthOf(c.page));
        EXPECT_TRUE(SameImage(binary, plain.binary)) << c.name;
        EXPECT_TRUE(SameImage(smeared, plain.smeared)) << c.name;
    }
    for (unsigned seed = 0; seed < 60; ++seed) {
        cv::Mat image = RandomGrey(seed);
        DeskewProbe probe;
        cv::Mat grey;
        cv::Mat binary;
        cv::Mat smeared;
        ASSERT_TRUE(probe.Prepare(image, grey, binary, smeared));
        const PlainImages plain = PlainPreprocess(image, HalfWidthOf(image));
        ASSERT_TRUE(SameImage(binary, plain.binary)) << "seed " << seed;
        ASSERT_TRUE(SameImage(smeared, plain.smeared)) << "seed " << seed;
    }
}

TEST(DeskewEquivalence, SinglePassSmearEqualsOpenCvRoute) {
    // The route of Excute: binarise and smear each row straight into the framed work image.
    for (const PageCase& c : Pages()) {
        const cv::Mat grey = GreyOf(c.page);
        const PlainImages plain = PlainPreprocess(grey, HalfWidthOf(c.page));
        algorithm::FramedContourImage framed(grey.rows, grey.cols);
        algorithm::HorizontalDilation rows(grey.cols, HalfWidthOf(c.page));
        const uchar threshold = static_cast<uchar>(algorithm::OtsuThreshold(grey));
        for (int y = 0; y < grey.rows; ++y) rows.DilateInkRow(grey.ptr<uchar>(y), threshold, framed.Row(y));
        EXPECT_TRUE(SameImage(framed.Inside(), plain.smeared)) << c.name;
    }
}

TEST(DeskewEquivalence, ExcuteAngleEqualsOpenCvRoute) {
    // The angle is an average in single precision, so it also depends on the order of the
    // contours: equal angles mean equal bins in equal order.
    for (const PageCase& c : Pages()) {
        cv::Mat page = c.page.clone();
        CImageAlgorithmDeskew deskew;
        const bool found = deskew.Excute(page);

        DeskewProbe plainRoute;
        plainRoute.SetScale(static_cast<float>(std::max(page.rows, page.cols)) / 3508.0f);
        PlainImages plain = PlainPreprocess(GreyOf(c.page), HalfWidthOf(c.page));
        DeskewProbe::AngleLevels levels;
        plainRoute.Vote(plain.smeared, levels);
        float expected = 0.0f;
        if (!levels.empty()) plainRoute.Decide(levels, expected);

        EXPECT_EQ(found, !levels.empty()) << c.name;
        EXPECT_EQ(deskew.GetSkewAngle(), expected) << c.name;
    }
}

TEST(DeskewEquivalence, OtherDepthsKeepOpenCvBehaviour) {
    // A 16-bit page is outside the contract: it takes OpenCV's own route, whose contour tracer
    // refuses it, and that error reaches the caller as before.
    cv::Mat page(300, 400, CV_16UC1, cv::Scalar(60000));
    page(cv::Rect(10, 100, 300, 20)).setTo(0);
    CImageAlgorithmDeskew deskew;
    EXPECT_THROW(deskew.Excute(page), cv::Exception);
    EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);
}

}  // namespace
