// Several threads calling the recognisers and the OCR reader at once get the answers one thread
// gets, and the networks loaded on first use are loaded once although the first calls race.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Algorithm.h"
#include "RecognitionPages.h"
#include "StandInCodes.h"
#include "recognition/OcrWordReader.h"
#include "recognition/RecognitionContext.h"

namespace {

using recognitionpages::ClassifierInk;
using recognitionpages::Mark;
using recognitionpages::ScenarioInk;
using recognitionpages::WhitePage;

// Holds one pass over every recogniser. Type and rotation start at -2 and confidence at -1, so a
// field that is never assigned stays distinguishable from a real answer.
struct Answers {
    int type = -2;
    int rotation = -2;
    bool pageNumberSearched = false;
    cv::Rect pageNumber;
    std::vector<cv::Rect> stamps;
    cv::Rect body;
    std::vector<cv::Rect> handwriting;
    bool read = false;
    std::string text;
    int confidence = -1;

    // Compares every field, OCR text and confidence included, so a single differing result from
    // any recogniser makes a thread's pass unequal to the reference.
    bool operator==(const Answers& o) const {
        return type == o.type && rotation == o.rotation && pageNumberSearched == o.pageNumberSearched &&
               pageNumber == o.pageNumber && stamps == o.stamps && body == o.body &&
               handwriting == o.handwriting && read == o.read && text == o.text && confidence == o.confidence;
    }
};

// One page per recogniser group; the classified page serves both the image-type and the rotation
// classifier.
struct Pages {
    cv::Mat classified;   // type 2, rotation 2
    cv::Mat numbered;     // a page number in the bottom-left corner
    cv::Mat detected;     // stamp and main-body scenario 1
    cv::Mat handwritten;  // one scribble, handwriting scenario 1
    cv::Mat word;         // "42"
};

Pages MakePages() {
    Pages pages;
    pages.classified = WhitePage(1200, 900);
    Mark(pages.classified, cv::Rect(300, 400, 200, 300), ClassifierInk(2, 0.9f));
    pages.numbered = WhitePage(1754, 1240);  // A4 at 150 dpi
    Mark(pages.numbered, cv::Rect(150, 1650, 12, 18), ClassifierInk(1, 0.8f));
    pages.detected = WhitePage(1400, 1000);
    Mark(pages.detected, cv::Rect(40, 40, 60, 60), ScenarioInk(1));
    pages.handwritten = WhitePage(1400, 1000, CV_8UC1);
    // A sine of amplitude 15 pixels with a period of about 39 columns (2π / 0.16) leaves no
    // straight run long enough to be taken for a ruled line.
    std::vector<cv::Point> wave;
    for (int x = 0; x <= 400; x += 2)
        wave.emplace_back(200 + x, 300 + static_cast<int>(15 * std::sin(x * 0.16)));
    cv::polylines(pages.handwritten, wave, false, ScenarioInk(1), 3, cv::LINE_8);
    pages.word = WhitePage(120, 200, CV_8UC1);
    cv::putText(pages.word, "42", cv::Point(20, 95), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0), 6,
                cv::LINE_8);
    return pages;
}

// Uses corner 0 as top-left and corner 2 as bottom-right. cv::Rect(Point, Point) excludes the
// second point, so corners (200, 300) and (299, 399) give a 99 x 99 box.
std::vector<cv::Rect> Boxes(const std::vector<cv::Mat>& quads) {
    std::vector<cv::Rect> boxes;
    for (const cv::Mat& q : quads) {
        boxes.emplace_back(cv::Point(q.at<cv::Vec2i>(0)[0], q.at<cv::Vec2i>(0)[1]),
                           cv::Point(q.at<cv::Vec2i>(2)[0], q.at<cv::Vec2i>(2)[1]));
    }
    return boxes;
}

Answers RecogniseAll(Pages& pages) {
    Answers a;
    // The rotation and handwriting calls come first because those networks load on first use, so
    // the threads race on exactly those loads.
    a.rotation = CImageRecognizeTool::RecognizeTextRotation(pages.classified);
    std::vector<cv::Mat> quads;
    CImageRecognizeTool::RecognizeHandWritten(pages.handwritten, quads);
    a.handwriting = Boxes(quads);
    a.type = CImageRecognizeTool::RecognizeImageType(pages.classified);
    a.pageNumberSearched = CImageRecognizeTool::RecognizePageNum(pages.numbered, a.pageNumber);
    // Reuses quads; the stamp call replaces the handwriting boxes, which were already copied out.
    CImageRecognizeTool::RecognizeStamp(pages.detected, quads);
    a.stamps = Boxes(quads);
    a.body = CImageRecognizeTool::RecognizeMainBody(pages.detected);
    a.read = algorithm::ReadSingleWord(pages.word, a.text, a.confidence);
    return a;
}

TEST(RecognitionConcurrency, ThreadsGetTheSingleThreadAnswersAndLazyNetworksLoadOnce) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 2;
    RecognitionContext& context = RecognitionContext::Instance();
    const int lazyBefore = context.LazyLoadCount();
    // Earlier tests in the same process may already have loaded either network, so only those
    // still unloaded are expected to add to the count: both unloaded gives lazyBefore + 2.
    const int lazyPending =
        (context.RotationClassifierLoaded() ? 0 : 1) + (context.HandwritingDetectorLoaded() ? 0 : 1);

    Pages shared = MakePages();  // read by every thread at once
    std::vector<std::vector<Answers>> answers(kThreads);
    // Each thread increments ready and then spins until all six have arrived, so their first calls
    // overlap instead of running one after another.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();  // first calls race
            for (int round = 0; round < kRounds; ++round)
                answers[static_cast<size_t>(t)].push_back(RecogniseAll(shared));
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(context.LazyLoadCount(), lazyBefore + lazyPending);
    EXPECT_TRUE(context.RotationClassifierLoaded());
    EXPECT_TRUE(context.HandwritingDetectorLoaded());

    // Computed on this thread after the join, with both networks already loaded.
    const Answers reference = RecogniseAll(shared);
    // The reference is a real answer on every recogniser, not a row of neutral results.
    EXPECT_EQ(reference.type, 2);
    EXPECT_EQ(reference.rotation, 2);
    EXPECT_TRUE(reference.pageNumberSearched);
    EXPECT_FALSE(reference.pageNumber.empty());
    EXPECT_EQ(reference.stamps.size(), 1u);
    EXPECT_FALSE(reference.body.empty());
    EXPECT_EQ(reference.handwriting.size(), 2u);
    EXPECT_TRUE(reference.read);
    // All 12 answers (6 threads x 2 rounds) must match the single-thread reference exactly.
    for (int t = 0; t < kThreads; ++t) {
        for (const Answers& a : answers[static_cast<size_t>(t)])
            EXPECT_TRUE(a == reference) << "thread " << t;
    }
}

}  // namespace
