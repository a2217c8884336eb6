// Google Benchmark of the speckle, punch-hole and stamp removers' Excute on the reference pages
// (A4 at 150, 300 and 600 dpi; see ExcuteBenchmark.h and RemovalPages.h):
//
//   Excute/CImageAlgorithmDespeckle       text page with blots and dots
//   Excute/CImageAlgorithmRemovePinhole   text page with three punch holes
//   Excute/PinholesOnNoisyBlankPage       blank page with scanner noise (hundreds of thousands
//                                         of tiny contours after Otsu's split)
//   Excute/CImageAlgorithmRemoveStamp     600 x 600 px region (at 300 dpi) around a red stamp,
//                                         erased into an output page kept between runs
//   Excute/StampIntoFreshOutput           the same, each run with an empty output, so the copy
//                                         of the page into it is timed too

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include "ExcuteBenchmark.h"
#include "RemovalPages.h"

// The pinhole search with its own name, for the noisy blank page.
struct PinholesOnNoisyBlankPage : CImageAlgorithmRemovePinhole {};

// The stamp remover with its own name, for the run that starts from an empty output page.
struct StampIntoFreshOutput : CImageAlgorithmRemoveStamp {};

template <>
struct ExcuteBench<CImageAlgorithmDespeckle> : ExcuteBenchDefaults<CImageAlgorithmDespeckle> {
    static cv::Mat Page(int dpi) { return benchpages::DrawSpecklePage(dpi); }
    static void Report(CImageAlgorithmDespeckle& despeckle, benchmark::State& state) {
        state.counters["speckles"] = static_cast<double>(despeckle.GetSpeckleRegions().size());
    }
};

template <>
struct ExcuteBench<CImageAlgorithmRemovePinhole> : ExcuteBenchDefaults<CImageAlgorithmRemovePinhole> {
    static cv::Mat Page(int dpi) { return benchpages::DrawHolePage(dpi); }
    static void Report(CImageAlgorithmRemovePinhole& pinhole, benchmark::State& state) {
        state.counters["holes"] = static_cast<double>(pinhole.GetPinholeRegions().size());
    }
};

template <>
struct ExcuteBench<PinholesOnNoisyBlankPage> : ExcuteBenchDefaults<PinholesOnNoisyBlankPage> {
    static cv::Mat Page(int dpi) { return benchpages::DrawNoisyBlankPage(dpi, false); }
    static void Report(PinholesOnNoisyBlankPage& pinhole, benchmark::State& state) {
        state.counters["holes"] = static_cast<double>(pinhole.GetPinholeRegions().size());
    }
};

template <class Remover>
struct StampBench : ExcuteBenchDefaults<Remover> {
    static cv::Mat Page(int dpi) { return benchpages::DrawStampPage(dpi); }
};

template <>
struct ExcuteBench<CImageAlgorithmRemoveStamp> : StampBench<CImageAlgorithmRemoveStamp> {
    static bool Run(CImageAlgorithmRemoveStamp& stamp, cv::Mat& page) {
        static cv::Mat out;  // one output page for every run, as for several stamps on one page
        cv::Rect rect = benchpages::StampRegion(benchpages::DpiOfPage(page));
        return stamp.Excute(page, rect, out);
    }
};

template <>
struct ExcuteBench<StampIntoFreshOutput> : StampBench<StampIntoFreshOutput> {
    static bool Run(StampIntoFreshOutput& stamp, cv::Mat& page) {
        cv::Rect rect = benchpages::StampRegion(benchpages::DpiOfPage(page));
        cv::Mat out;
        return stamp.Excute(page, rect, out);
    }
};

PT_EXCUTE_BENCHMARK(CImageAlgorithmDespeckle);
PT_EXCUTE_BENCHMARK(CImageAlgorithmRemovePinhole);
PT_EXCUTE_BENCHMARK(PinholesOnNoisyBlankPage);
PT_EXCUTE_BENCHMARK(CImageAlgorithmRemoveStamp);
PT_EXCUTE_BENCHMARK(StampIntoFreshOutput);
