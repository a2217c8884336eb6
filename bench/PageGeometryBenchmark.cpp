// Google Benchmarks of the page-geometry finders.
//
//  - Excute/CImageAlgorithmFindOuterContour at 150/300/600 dpi: a sheet turned by 1.5 degrees on a
//    dark bed in a scan of A4 size (3508 x 2479 at 300 dpi). Counter corner_err_px: the largest
//    distance of a found corner from the drawn one.
//  - Excute/CImageAlgorithmFindAutoCutLine at 150/300/600 dpi: two A4 pages side by side with a
//    dark gutter line (4958 x 3508 at 300 dpi). Counter cut_err_px: the cut line's middle minus the
//    drawn cut.
//  - CutLineScans/<n>: the 300 dpi double-page scans of scripts/bench's comparison (label = name).
//
//   algorithm_bench --benchmark_filter='OuterContour|AutoCutLine|CutLineScans'

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <Algorithm.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "ExcuteBenchmark.h"
#include "GeometryScans.h"

namespace {

const testpages::SheetOnBed& OutlineScan(int dpi) {
    static std::mutex guard;
    static std::map<int, testpages::SheetOnBed> scans;
    std::lock_guard<std::mutex> lock(guard);
    auto it = scans.find(dpi);
    if (it == scans.end())
        it = scans.emplace(dpi, testpages::DrawSheetOnBed(benchpages::OutlineScanOptions(dpi))).first;
    return it->second;
}

const testpages::DoublePage& GutterLineScan(int dpi) {
    static std::mutex guard;
    static std::map<int, testpages::DoublePage> scans;
    std::lock_guard<std::mutex> lock(guard);
    auto it = scans.find(dpi);
    if (it == scans.end()) {
        it = scans
                 .emplace(dpi, testpages::DrawDoublePage(
                                   benchpages::DoublePageOptionsAtDpi(dpi, testpages::GutterStyle::Line)))
                 .first;
    }
    return it->second;
}

double CutError(const CImageAlgorithmFindAutoCutLine& cut, const testpages::DoublePage& scan) {
    const cv::Point_<float> middle = cut.GetAuotCutLineCenterPoint();
    return (scan.vertical ? middle.x : middle.y) - static_cast<float>(scan.cut);
}

}  // namespace

template <>
struct ExcuteBench<CImageAlgorithmFindOuterContour> : ExcuteBenchDefaults<CImageAlgorithmFindOuterContour> {
    static cv::Mat Page(int dpi) { return OutlineScan(dpi).image; }
    static void Report(CImageAlgorithmFindOuterContour& outline, benchmark::State& state) {
        const std::vector<cv::Point_<float>> corners = outline.GetOuterPoints();
        const testpages::SheetOnBed& scan = OutlineScan(static_cast<int>(state.range(0)));
        if (corners.size() != scan.corners.size()) return;
        double worst = 0.0;
        for (size_t i = 0; i < corners.size(); ++i)
            worst = std::max(worst, cv::norm(corners[i] - scan.corners[i]));
        state.counters["corner_err_px"] = worst;
    }
};

template <>
struct ExcuteBench<CImageAlgorithmFindAutoCutLine> : ExcuteBenchDefaults<CImageAlgorithmFindAutoCutLine> {
    static cv::Mat Page(int dpi) { return GutterLineScan(dpi).image; }
    static void Report(CImageAlgorithmFindAutoCutLine& cut, benchmark::State& state) {
        state.counters["cut_err_px"] = CutError(cut, GutterLineScan(static_cast<int>(state.range(0))));
    }
};

PT_EXCUTE_BENCHMARK(CImageAlgorithmFindOuterContour);
PT_EXCUTE_BENCHMARK(CImageAlgorithmFindAutoCutLine);

namespace {

void BM_CutLineScans(benchmark::State& state) {
    static const std::vector<benchpages::SplitScan> scans = benchpages::SplitScans();
    static std::vector<testpages::DoublePage> drawn(scans.size());
    const size_t index = static_cast<size_t>(state.range(0));
    if (drawn[index].image.empty()) drawn[index] = testpages::DrawDoublePage(scans[index].options);
    const testpages::DoublePage& scan = drawn[index];
    state.SetLabel(scans[index].name);
    cv::Mat image = scan.image;
    {
        CImageAlgorithmFindAutoCutLine warmUp;
        warmUp.Excute(image);
    }
    bool found = false;
    double error = 0.0;
    for (auto _ : state) {
        CImageAlgorithmFindAutoCutLine cut;
        found = cut.Excute(image);
        error = CutError(cut, scan);
        benchmark::DoNotOptimize(error);
    }
    state.SetItemsProcessed(state.iterations());  // items = scans
    state.counters["found"] = found ? 1.0 : 0.0;
    state.counters["cut_err_px"] = error;
    state.counters["Mpx"] = static_cast<double>(image.total()) / 1e6;
}

BENCHMARK(BM_CutLineScans)
    ->Name("CutLineScans")
    ->ArgName("scan")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

}  // namespace
