#pragma once

// A Google Benchmark of an algorithm class's Excute on the reference pages held in memory, so
// that each class gets its benchmark with one line:
//
//   PT_EXCUTE_BENCHMARK(CImageAlgorithmDespeckle);
//
// It times construction plus one Excute per iteration on the page of ExcuteBench<Class>::Page at
// 150, 300 and 600 dpi (each page drawn once; one untimed warm-up call first), reports per-page
// time in milliseconds and whether the run answered true. A class whose constructor takes
// arguments, whose Excute takes more than the page, that needs another page (colour, borders,
// stamps) or that reports a finding as a counter specialises ExcuteBench (see
// AlgorithmBenchmarks.cpp). A class whose Excute changes its input gets a fresh copy of the page
// each iteration (copy not timed) when it sets kCopiesPage.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <string>

namespace benchexcute {

// The grey reference page (text lines skewed by benchpages::kReferenceSkewDegrees) at dpi.
cv::Mat ReferenceTextPage(int dpi);

// The page make(dpi) drawn once per process and dpi.
const cv::Mat& CachedPage(cv::Mat (*make)(int), int dpi);

// Registers name with the arguments every Excute benchmark uses (dpi 150, 300, 600; ms; real
// time; aggregates only).
benchmark::internal::Benchmark* Register(const std::string& name, void (*run)(benchmark::State&));

}  // namespace benchexcute

// What the benchmark of one class does by default: the grey reference page, a default-constructed
// object, Excute(page), no counters of its own.
template <class Algorithm>
struct ExcuteBenchDefaults {
    static constexpr bool kCopiesPage = false;
    static cv::Mat Page(int dpi) { return benchexcute::ReferenceTextPage(dpi); }
    static Algorithm Make(const cv::Mat& /*page*/) { return Algorithm(); }
    static bool Run(Algorithm& algorithm, cv::Mat& page) { return algorithm.Excute(page); }
    static void Report(Algorithm& /*algorithm*/, benchmark::State& /*state*/) {}
};

// How the benchmark makes, runs and reports one class. A specialisation derives from
// ExcuteBenchDefaults<Algorithm> and replaces what differs.
template <class Algorithm>
struct ExcuteBench : ExcuteBenchDefaults<Algorithm> {};

namespace benchexcute {

template <class Algorithm>
void RunExcute(benchmark::State& state) {
    using Bench = ExcuteBench<Algorithm>;
    const int dpi = static_cast<int>(state.range(0));
    const cv::Mat& source = CachedPage(&Bench::Page, dpi);
    cv::Mat page = Bench::kCopiesPage ? source.clone() : source;
    {
        Algorithm warmUp = Bench::Make(page);
        Bench::Run(warmUp, page);
    }
    bool found = false;
    for (auto _ : state) {
        if (Bench::kCopiesPage) {
            state.PauseTiming();
            source.copyTo(page);
            state.ResumeTiming();
        }
        Algorithm algorithm = Bench::Make(page);
        found = Bench::Run(algorithm, page);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());  // items = pages
    {
        // The findings of one more, untimed run as counters.
        if (Bench::kCopiesPage) source.copyTo(page);
        Algorithm last = Bench::Make(page);
        Bench::Run(last, page);
        Bench::Report(last, state);
    }
    state.counters["found"] = found ? 1.0 : 0.0;
    state.counters["Mpx"] = static_cast<double>(source.total()) / 1e6;
}

}  // namespace benchexcute

#define PT_EXCUTE_BENCHMARK_CONCAT_(a, b) a##b
#define PT_EXCUTE_BENCHMARK_NAME_(line) PT_EXCUTE_BENCHMARK_CONCAT_(excuteBenchmark, line)
// Registers the Excute benchmark of Algorithm under the name "Excute/<Algorithm>".
#define PT_EXCUTE_BENCHMARK(Algorithm)                                                                  \
    [[maybe_unused]] static benchmark::internal::Benchmark* const PT_EXCUTE_BENCHMARK_NAME_(__LINE__) = \
        benchexcute::Register("Excute/" #Algorithm, &benchexcute::RunExcute<Algorithm>)
