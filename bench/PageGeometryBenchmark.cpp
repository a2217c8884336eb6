// Google Benchmark of the page-geometry finders: CImageAlgorithmFindOuterContour::Excute on the A4
// 300 dpi scan of a sheet turned by 1.5 degrees on a dark bed, and
// CImageAlgorithmFindAutoCutLine::Excute on the 4958 x 3508 double-page scans of GeometryScans.h.
// Each scan is drawn once and held in memory; one untimed call precedes the timed ones. The
// counters give the accuracy against the drawn truth: the largest corner distance in pixels, and
// the distance of the cut line's middle from the true cut.
//
//   algorithm_bench --benchmark_filter='OuterContour|AutoCutLine'

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <Algorithm.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GeometryScans.h"

namespace {

const testpages::SheetOnBed& OutlineScan() {
    static const testpages::SheetOnBed scan = benchpages::DrawOutlineScan();
    return scan;
}

void BM_OuterContourExcute(benchmark::State& state) {
    cv::Mat image = OutlineScan().image;
    {
        CImageAlgorithmFindOuterContour warmUp;
        warmUp.Excute(image);
    }
    bool found = false;
    std::vector<cv::Point_<float>> corners;
    for (auto _ : state) {
        CImageAlgorithmFindOuterContour outline;
        found = outline.Excute(image);
        corners = outline.GetOuterPoints();
        benchmark::DoNotOptimize(corners.data());
    }
    if (!found || corners.size() != 4) {
        state.SkipWithError("no outline found on the reference scan");
        return;
    }
    double worst = 0.0;
    for (size_t i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(corners[i] - OutlineScan().corners[i]));
    state.SetItemsProcessed(state.iterations());  // items = scans
    state.counters["corner_err_px"] = worst;
    state.counters["Mpx"] = static_cast<double>(image.total()) / 1e6;
}

BENCHMARK(BM_OuterContourExcute)->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);

void BM_AutoCutLineExcute(benchmark::State& state) {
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
    cv::Point_<float> middle;
    for (auto _ : state) {
        CImageAlgorithmFindAutoCutLine cut;
        found = cut.Excute(image);
        middle = cut.GetAuotCutLineCenterPoint();
        benchmark::DoNotOptimize(middle);
    }
    if (!found) {
        state.SkipWithError("no cut line found");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cut_err_px"] = (scan.vertical ? middle.x : middle.y) - static_cast<float>(scan.cut);
    state.counters["Mpx"] = static_cast<double>(image.total()) / 1e6;
}

BENCHMARK(BM_AutoCutLineExcute)
    ->ArgName("scan")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

}  // namespace
