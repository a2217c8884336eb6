// The trained page-type classifier tells an ordinary text page, a page of ruled tables, a
// certificate and a drawing sheet apart on pages drawn here (A4, 200 dpi, OpenCV's stroke fonts).

#include <gtest/gtest.h>

#include <Algorithm.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>

#include "TestPages.h"
#include "TrainedPages.h"

namespace {

using trainedpages::Bgr;

constexpr int kDpi = 200;
constexpr int kRows = 2339;  // A4 at 200 dpi
constexpr int kCols = 1654;
const cv::Scalar kInk = cv::Scalar::all(20);
const cv::Scalar kPaper = cv::Scalar::all(250);

std::string Word(std::mt19937& rng) {
    static const char* const kSyllables[] = {"ta", "ke", "mi", "ro", "an", "el",
                                             "us", "or", "in", "de", "la", "ve"};
    std::uniform_int_distribution<int> count(1, 3), pick(0, 11);
    std::string word;
    for (int n = count(rng); n > 0; --n) word += kSyllables[pick(rng)];
    return word;
}

// A heading over a grid of ruled cells filling most of the page, a few words in each cell.
cv::Mat TablePage() {
    cv::Mat page(kRows, kCols, CV_8UC3, kPaper);
    std::mt19937 rng(5);
    cv::putText(page, "TABLE OF ACCOUNTS", {420, 240}, cv::FONT_HERSHEY_COMPLEX, 1.6, kInk, 3, cv::LINE_AA);
    const int left = 140, right = kCols - 140, top = 330, bottom = kRows - 260;
    const int columns = 4, rows = 12;
    const int cell = (right - left) / columns, rowHeight = (bottom - top) / rows;
    for (int r = 0; r <= rows; ++r)
        cv::line(page, {left, top + r * rowHeight}, {right, top + r * rowHeight}, kInk, 3);
    for (int c = 0; c <= columns; ++c) {
        cv::line(page, {left + c * cell, top}, {left + c * cell, top + rows * rowHeight}, kInk, 3);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            cv::putText(page, Word(rng) + " " + Word(rng), {left + c * cell + 12, top + r * rowHeight + 40},
                        cv::FONT_HERSHEY_SIMPLEX, 0.9, kInk, 2, cv::LINE_AA);
        }
    }
    return page;
}

// A double frame, a large centred title and a few centred lines.
cv::Mat CertificatePage() {
    cv::Mat page(kRows, kCols, CV_8UC3, kPaper);
    std::mt19937 rng(6);
    cv::rectangle(page, {80, 80}, {kCols - 80, kRows - 80}, cv::Scalar(40, 60, 140), 8);
    cv::rectangle(page, {110, 110}, {kCols - 110, kRows - 110}, cv::Scalar(40, 60, 140), 3);
    cv::putText(page, "CERTIFICATE", {330, 460}, cv::FONT_HERSHEY_TRIPLEX, 3.2, kInk, 6, cv::LINE_AA);
    for (int line = 0; line < 8; ++line) {
        std::string text;
        while (text.size() < 40) text += Word(rng) + " ";
        cv::putText(page, text, {260, 800 + line * 90}, cv::FONT_HERSHEY_COMPLEX, 1.3, kInk, 2, cv::LINE_AA);
    }
    return page;
}

// A frame, straight lines and circles of a part, and a title block in the lower right corner.
cv::Mat DrawingSheet() {
    cv::Mat page(kRows, kCols, CV_8UC3, kPaper);
    std::mt19937 rng(7);
    cv::rectangle(page, {50, 70}, {kCols - 50, kRows - 70}, kInk, 4);
    std::uniform_int_distribution<int> x(150, kCols - 150), y(150, kRows - 500), length(-450, 450);
    for (int i = 0; i < 30; ++i) {
        const cv::Point a(x(rng), y(rng));
        const cv::Point b =
            i % 2 == 0 ? cv::Point(a.x + length(rng), a.y) : cv::Point(a.x, a.y + length(rng));
        cv::line(page, a, b, kInk, 3, cv::LINE_AA);
    }
    std::uniform_int_distribution<int> radius(30, 180);
    for (int i = 0; i < 6; ++i) cv::circle(page, {x(rng), y(rng)}, radius(rng), kInk, 3, cv::LINE_AA);
    const cv::Rect block(kCols - 760, kRows - 380, 700, 300);
    cv::rectangle(page, block, kInk, 3);
    for (int r = 1; r < 4; ++r)
        cv::line(page, {block.x, block.y + r * 75}, {block.br().x, block.y + r * 75}, kInk, 2);
    cv::line(page, {block.x + 300, block.y}, {block.x + 300, block.br().y}, kInk, 2);
    for (int r = 0; r < 4; ++r) {
        cv::putText(page, Word(rng), {block.x + 20, block.y + 52 + r * 75}, cv::FONT_HERSHEY_SIMPLEX, 1.0,
                    kInk, 2, cv::LINE_AA);
    }
    return page;
}

TEST(TrainedPageType, TellsTheKindsOfPageApart) {
    struct Case {
        const char* name;
        cv::Mat page;
        int type;
    };
    const Case cases[] = {
        {"text page", Bgr(testpages::DrawTextPageAtDpi(kDpi)), 0},
        {"table page", TablePage(), 1},
        {"certificate", CertificatePage(), 2},
        {"drawing sheet", DrawingSheet(), 3},
    };
    for (const Case& c : cases) {
        cv::Mat page = c.page.clone();
        EXPECT_EQ(CImageRecognizeTool::RecognizeImageType(page), c.type) << c.name;
    }
}

}  // namespace
