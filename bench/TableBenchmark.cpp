// Google Benchmark of table detection (CImageAlgorithmFindTable::Excute, construction included)
// on the A4 page with a ruled table and on the same page without one, at 150, 300 and 600 dpi.
// OpenCV runs sequentially (cv::setNumThreads(0)).
//
//   table_bench                                   # 9 repetitions: mean, median, stddev, cv
//   table_bench --benchmark_filter='table/dpi:300'

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "SingleThreadOpenCv.h"
#include "TableBenchPages.h"

namespace {

constexpr const char* kDefaultRepetitionsFlag = "--benchmark_repetitions=9";

// The page is drawn once, before timing. Each iteration builds a new finder and runs it, and also
// counts tables and cells. The reported counters come from the last iteration.
void RunFindTable(benchmark::State& state, const std::string& kind) {
    const std::string name = "a4-" + std::to_string(state.range(0)) + "dpi-" + kind;
    benchtables::TablePage page;
    if (!benchtables::DrawNamedPage(name, page)) {
        state.SkipWithError(("unknown page " + name).c_str());
        return;
    }
    size_t tables = 0;
    size_t cells = 0;
    for (auto _ : state) {
        CImageAlgorithmFindTable finder;
        cv::Mat lines;
        CImageAlgorithmFindTable::TableCellMap cellMap;
        finder.Excute(page.image, lines, cellMap);
        std::vector<TableCellBuildInfo> infos;
        tables = finder.GetTables(infos).size();
        cells = 0;
        // cells sums the cells of every entry in the map; cells_drawn is the truth for comparison,
        // 0 on the text page.
        for (const auto& entry : cellMap) cells += entry.second.size();
        benchmark::DoNotOptimize(tables);
    }
    state.SetItemsProcessed(state.iterations());  // items = pages
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["cells_drawn"] = static_cast<double>(page.cells.size());
}

// One benchmark per kind, run at 150, 300 and 600 dpi and reported in milliseconds of wall-clock
// time. Only the aggregates over repetitions are printed.
void Register(const std::string& kind) {
    benchmark::RegisterBenchmark(("Excute/CImageAlgorithmFindTable/" + kind).c_str(),
                                 [kind](benchmark::State& state) { RunFindTable(state, kind); })
        ->ArgName("dpi")
        ->Arg(150)
        ->Arg(300)
        ->Arg(600)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    // The thread probe runs once before any benchmark, and its line is recorded in the benchmark
    // context.
    benchmark::AddCustomContext("threads", UseSingleThreadOpenCv());
    Register("table");
    Register("text");
    return RunBenchmarksWithDefaultRepetitions(argc, argv, kDefaultRepetitionsFlag);
}
