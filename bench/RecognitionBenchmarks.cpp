// Google Benchmark of the recognisers on the A4 300 dpi reference page (3508 x 2479, BGR, text
// lines skewed 1.7 degrees), run with the networks of the build's program folder (the trained
// networks of models/; a recogniser whose network is not trained yet answers at once with its
// neutral result). OpenCV runs sequentially (cv::setNumThreads(0)).
//
//   recognition_bench                        # 9 repetitions: mean, median, stddev, cv
//   recognition_bench --benchmark_filter=PageNumber

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "BenchPages.h"
#include "BenchmarkMain.h"
#include "SingleThreadOpenCv.h"
#include "recognition/OcrWordReader.h"

namespace {

constexpr const char* kDefaultRepetitionsFlag = "--benchmark_repetitions=9";

// The reference page in colour, with a page number in its bottom-right corner.
const cv::Mat& ReferencePage() {
    static const cv::Mat page = [] {
        cv::Mat grey = benchpages::DrawPage(benchpages::kReferenceDpi, benchpages::kReferenceSkewDegrees);
        cv::Mat colour;
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        cv::putText(colour, "17", cv::Point(2200, 3330), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar::all(0), 4,
                    cv::LINE_8);
        return colour;
    }();
    return page;
}

void Label(benchmark::State& state) {
    state.SetLabel("networks of the program folder");
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void TextRotation(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    for (auto _ : state) benchmark::DoNotOptimize(CImageRecognizeTool::RecognizeTextRotation(page));
    Label(state);
}

void ImageType(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    for (auto _ : state) benchmark::DoNotOptimize(CImageRecognizeTool::RecognizeImageType(page));
    Label(state);
}

void PageNumber(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    for (auto _ : state) {
        cv::Rect rect;
        benchmark::DoNotOptimize(CImageRecognizeTool::RecognizePageNum(page, rect));
    }
    Label(state);
}

void MainBody(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    for (auto _ : state) benchmark::DoNotOptimize(CImageRecognizeTool::RecognizeMainBody(page));
    Label(state);
}

void Handwriting(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    std::vector<cv::Mat> found;
    for (auto _ : state) benchmark::DoNotOptimize(CImageRecognizeTool::RecognizeHandWritten(page, found));
    Label(state);
}

void Stamp(benchmark::State& state) {
    cv::Mat page = ReferencePage().clone();
    std::vector<cv::Mat> found;
    for (auto _ : state) benchmark::DoNotOptimize(CImageRecognizeTool::RecognizeStamp(page, found));
    Label(state);
}

// One word crop of the reference page's size class (a 40-pixel digit pair with its margin).
void OcrWord(benchmark::State& state) {
    cv::Mat word(90, 140, CV_8UC1, cv::Scalar(255));
    cv::putText(word, "42", cv::Point(20, 65), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0), 4, cv::LINE_8);
    std::string text;
    int confidence = 0;
    for (auto _ : state) benchmark::DoNotOptimize(algorithm::ReadSingleWord(word, text, confidence));
    state.counters["reads_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(text.substr(0, text.find('\n')));
}

}  // namespace

BENCHMARK(TextRotation)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageType)->Unit(benchmark::kMillisecond);
BENCHMARK(PageNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(MainBody)->Unit(benchmark::kMillisecond);
BENCHMARK(Handwriting)->Unit(benchmark::kMillisecond);
BENCHMARK(Stamp)->Unit(benchmark::kMillisecond);
BENCHMARK(OcrWord)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::AddCustomContext("threads", UseSingleThreadOpenCv());
    benchmark::AddCustomContext("networks", "stand-ins written by the build (not trained networks)");
    return RunBenchmarksWithDefaultRepetitions(argc, argv, kDefaultRepetitionsFlag);
}
