// Google Benchmark of CImageAlgorithmDeskew::Excute on the A4 reference page (grey, text lines,
// skewed by benchpages::kReferenceSkewDegrees) at 150, 300 and 600 dpi. The page is drawn once
// per resolution and held in memory; one untimed warm-up call precedes the timed ones. OpenCV
// runs sequentially (cv::setNumThreads(0)) so that the figures compare with single-thread tools.
//
//   algorithm_bench                       # 9 repetitions per page: mean, median, stddev, cv
//   algorithm_bench --benchmark_repetitions=15 --benchmark_filter='Deskew.*dpi:300'

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <Algorithm.h>

#include <map>
#include <string>
#include <vector>

#include "BenchPages.h"
#include "SingleThreadOpenCv.h"

namespace {

// Default repetitions per benchmark; --benchmark_repetitions on the command line overrides it.
constexpr const char* kDefaultRepetitionsFlag = "--benchmark_repetitions=9";

const cv::Mat& ReferencePage(int dpi) {
    static std::map<int, cv::Mat> pages;
    auto it = pages.find(dpi);
    if (it == pages.end())
        it = pages.emplace(dpi, benchpages::DrawPage(dpi, benchpages::kReferenceSkewDegrees)).first;
    return it->second;
}

void BM_DeskewExcute(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    cv::Mat page = ReferencePage(dpi);
    {
        CImageAlgorithmDeskew warmUp;
        warmUp.Excute(page);
    }
    float angle = 0.0f;
    bool found = false;
    for (auto _ : state) {
        CImageAlgorithmDeskew deskew;
        found = deskew.Excute(page);
        angle = deskew.GetSkewAngle();
        benchmark::DoNotOptimize(angle);
    }
    if (!found) state.SkipWithError("no skew found on the reference page");
    state.SetItemsProcessed(state.iterations());  // items = pages
    state.counters["angle_deg"] = angle;
    state.counters["true_deg"] = benchpages::kReferenceSkewDegrees;
    state.counters["Mpx"] = static_cast<double>(page.total()) / 1e6;
}

BENCHMARK(BM_DeskewExcute)
    ->ArgName("dpi")
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("threads", UseSingleThreadOpenCv());
    // The default goes first so that a repetition count given by the user, parsed later, wins.
    std::vector<char*> arguments(argv, argv + argc);
    std::string defaultRepetitions = kDefaultRepetitionsFlag;
    arguments.insert(arguments.begin() + 1, defaultRepetitions.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
