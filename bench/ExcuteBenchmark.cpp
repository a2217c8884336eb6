/*
 * Supplies the shared pieces behind PT_EXCUTE_BENCHMARK: the default page, a per-process page
 * cache and registration with fixed dpi arguments.
 */
#include "ExcuteBenchmark.h"

#include <map>
#include <mutex>
#include <utility>

#include "BenchPages.h"

namespace benchexcute {

namespace {

constexpr int kDpis[] = {150, 300, 600};

}  // namespace

cv::Mat ReferenceTextPage(int dpi) { return benchpages::DrawPage(dpi, benchpages::kReferenceSkewDegrees); }

// Keyed by both drawing function and dpi, so classes with different pages at the same dpi get
// separate entries; the mutex guards concurrent first use, and returned references stay valid
// because std::map never moves its nodes.
const cv::Mat& CachedPage(cv::Mat (*make)(int), int dpi) {
    static std::mutex guard;
    static std::map<std::pair<cv::Mat (*)(int), int>, cv::Mat> pages;
    std::lock_guard<std::mutex> lock(guard);
    auto it = pages.find({make, dpi});
    if (it == pages.end()) it = pages.emplace(std::make_pair(make, dpi), make(dpi)).first;
    return it->second;
}

benchmark::internal::Benchmark* Register(const std::string& name, void (*run)(benchmark::State&)) {
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name.c_str(), run);
    bench->ArgName("dpi");
    for (int dpi : kDpis) bench->Arg(dpi);
    return bench->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
}

}  // namespace benchexcute
