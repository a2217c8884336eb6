/*
 * Checks NormalisePage and ReadPages from the outside. NormalisePage changes a decoded page in
 * place to 8-bit grey or colour, records a note for each change, and returns false with a reason
 * when a sample type has no 8-bit form. ReadPages returns every page of a file, or an error that
 * says why none could be read.
 */
#include "PageReader.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>

#include "PagecleanTestSupport.h"

namespace pageclean {
namespace {

TEST(PagecleanReader, SixteenBitPagesAreReducedToEightBitsWithANote) {
    cv::Mat page(40, 30, CV_16UC1, cv::Scalar(65535));
    // 257 × 20 = 5140 in 16 bits maps to 20 in 8 bits, and 65535 maps to 255, so the test expects
    // the reduction to divide by 257 rather than drop the low byte.
    page(cv::Rect(0, 0, 10, 10)).setTo(257 * 20);
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(NormalisePage(page, notes, error));
    EXPECT_EQ(page.type(), CV_8UC1);
    EXPECT_EQ(page.at<uchar>(0, 0), 20);
    EXPECT_EQ(page.at<uchar>(39, 29), 255);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("16-bit"), std::string::npos);
}

TEST(PagecleanReader, AlphaIsLaidOnWhitePaper) {
    cv::Mat page(2, 2, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    page.at<cv::Vec4b>(0, 0) = {0, 0, 0, 0};      // transparent: paper
    // Alpha 128 of 255 weighs the ink at 128/255 and the white paper at 127/255. Blue and green: 0
    // + 255 × 127/255 = 127. Red: 200 × 128/255 + 127 ≈ 227.
    page.at<cv::Vec4b>(0, 1) = {0, 0, 200, 128};  // half-covering red
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(NormalisePage(page, notes, error));
    ASSERT_EQ(page.type(), CV_8UC3);
    EXPECT_EQ(page.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(page.at<cv::Vec3b>(1, 1), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(page.at<cv::Vec3b>(0, 1), cv::Vec3b(127, 127, 227));
    // One note covers the whole alpha removal, not one note per pixel.
    EXPECT_EQ(notes.size(), 1u);
}

TEST(PagecleanReader, RefusesSamplesWithoutAnEightBitReading) {
    const struct {
        int type;
        const char* reason;
    } cases[] = {{CV_32FC1, "8- nor 16-bit"}, {CV_8UC2, "2 channels"}};
    for (const auto& c : cases) {
        cv::Mat page(4, 4, c.type, cv::Scalar::all(0));
        std::vector<std::string> notes;
        std::string error;
        // Each case must fail, and the error must name the cause, either the bit depth or the
        // channel count.
        EXPECT_FALSE(NormalisePage(page, notes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PagecleanReader, MultiPageTiffGivesEveryPage) {
    TestFolder dir;
    const std::string path = (dir.path / "book.tif").string();
    std::vector<cv::Mat> pages = {cv::Mat(30, 20, CV_8UC1, cv::Scalar(10)),
                                  cv::Mat(30, 20, CV_8UC1, cv::Scalar(20)),
                                  cv::Mat(30, 20, CV_8UC1, cv::Scalar(30))};
    ASSERT_TRUE(cv::imwritemulti(path, pages));
    const LoadedFile file = ReadPages(path);
    ASSERT_TRUE(file.error.empty()) << file.error;
    ASSERT_EQ(file.pages.size(), 3u);
    // The pages must keep their file order: the grey levels 10, 20 and 30 come back at indices 0,
    // 1 and 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file.pages[i].image.at<uchar>(0, 0), 10 * (i + 1));
}

TEST(PagecleanReader, UnreadableFilesSayWhy) {
    TestFolder dir;
    // The .png extension does not make a file an image; ReadPages must look at its content.
    std::ofstream(dir.path / "notes.png") << "this is no picture";
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{(dir.path / "notes.png").string(), "not an image"},
                 {(dir.path / "missing.png").string(), "not a regular file"},
                 {dir.path.string(), "not a regular file"}};
    for (const auto& c : cases) {
        const LoadedFile file = ReadPages(c.path);
        EXPECT_TRUE(file.pages.empty());
        EXPECT_NE(file.error.find(c.reason), std::string::npos) << c.path << ": " << file.error;
    }
}

}  // namespace
}  // namespace pageclean
