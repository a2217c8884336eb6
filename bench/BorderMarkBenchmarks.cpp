// Google Benchmark of the border and mark searches: Excute on the clean reference page (the
// defaults of ExcuteBench) and on a page with black bands on three sides or with margin marks.
// Registered into algorithm_bench; run e.g.
//
//   algorithm_bench --benchmark_filter='Border|Mark'

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include "BorderPages.h"
#include "ExcuteBenchmark.h"

namespace {

// The same classes under names of their own, so that each page gets its benchmark line.
struct RemoveBlackBorderOnThreeSidedPage : CImageAlgorithmRemoveBlackBorder {};
struct RemoveMarkOnMarkedPage : CImageAlgorithmRemoveMark {};

}  // namespace

template <>
struct ExcuteBench<CImageAlgorithmRemoveBlackBorder> : ExcuteBenchDefaults<CImageAlgorithmRemoveBlackBorder> {
    static void Report(CImageAlgorithmRemoveBlackBorder& border, benchmark::State& state) {
        state.counters["regions"] = static_cast<double>(border.GetBlackBorderRegions().size());
    }
};

template <>
struct ExcuteBench<RemoveBlackBorderOnThreeSidedPage>
    : ExcuteBenchDefaults<RemoveBlackBorderOnThreeSidedPage> {
    static cv::Mat Page(int dpi) { return benchborder::ThreeSidedPage(dpi); }
    static void Report(RemoveBlackBorderOnThreeSidedPage& border, benchmark::State& state) {
        state.counters["regions"] = static_cast<double>(border.GetBlackBorderRegions().size());
    }
};

template <>
struct ExcuteBench<CImageAlgorithmRemoveMark> : ExcuteBenchDefaults<CImageAlgorithmRemoveMark> {
    static void Report(CImageAlgorithmRemoveMark& mark, benchmark::State& state) {
        state.counters["marks"] = static_cast<double>(mark.GetMarkRegions().size());
    }
};

template <>
struct ExcuteBench<RemoveMarkOnMarkedPage> : ExcuteBenchDefaults<RemoveMarkOnMarkedPage> {
    static cv::Mat Page(int dpi) { return benchborder::MarkedPage(dpi); }
    static void Report(RemoveMarkOnMarkedPage& mark, benchmark::State& state) {
        state.counters["marks"] = static_cast<double>(mark.GetMarkRegions().size());
    }
};

PT_EXCUTE_BENCHMARK(CImageAlgorithmRemoveBlackBorder);
PT_EXCUTE_BENCHMARK(RemoveBlackBorderOnThreeSidedPage);
PT_EXCUTE_BENCHMARK(CImageAlgorithmRemoveMark);
PT_EXCUTE_BENCHMARK(RemoveMarkOnMarkedPage);
