// Google Benchmark of the algorithms' Excute on the reference pages held in memory (A4 at 150,
// 300 and 600 dpi; see ExcuteBenchmark.h). OpenCV runs sequentially (cv::setNumThreads(0)) so
// that the figures compare with single-thread tools.
//
//   algorithm_bench                       # 9 repetitions per page: mean, median, stddev, cv
//   algorithm_bench --benchmark_repetitions=15 --benchmark_filter='Deskew.*dpi:300'
//
// A new algorithm class gets its benchmark with one PT_EXCUTE_BENCHMARK line below, plus an
// ExcuteBench specialisation when the defaults (grey text page, default constructor,
// Excute(page)) do not fit.

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include <string>
#include <vector>

#include "BenchPages.h"
#include "BenchmarkMain.h"
#include "ExcuteBenchmark.h"
#include "SingleThreadOpenCv.h"

// Deskew reports the angle it measured beside the angle the page was drawn with.
template <>
struct ExcuteBench<CImageAlgorithmDeskew> : ExcuteBenchDefaults<CImageAlgorithmDeskew> {
    static void Report(CImageAlgorithmDeskew& deskew, benchmark::State& state) {
        state.counters["angle_deg"] = deskew.GetSkewAngle();
        state.counters["true_deg"] = benchpages::kReferenceSkewDegrees;
    }
};

PT_EXCUTE_BENCHMARK(CImageAlgorithmDeskew);

namespace {

// Default repetitions per benchmark; --benchmark_repetitions on the command line overrides it.
constexpr const char* kDefaultRepetitionsFlag = "--benchmark_repetitions=9";

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("threads", UseSingleThreadOpenCv());
    // The default goes first so that a repetition count given by the user, parsed later, wins.
    return RunBenchmarksWithDefaultRepetitions(argc, argv, kDefaultRepetitionsFlag);
}
