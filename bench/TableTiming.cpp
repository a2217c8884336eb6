// Times table detection (CImageAlgorithmFindTable::Excute) on the named table pages drawn in
// memory, single thread, and says what it found against what was drawn.
//
//   table_timing [--warmup N] [--runs N] page-name...     (names: see TableBenchPages.h)
//
// One tab-separated row per page: name, decision ("table" when at least one table was found,
// else "text"), truth ("table"/"text"), tables found, cells found, drawn cells matched by a found
// cell (intersection over union >= 0.8), cells drawn, median milliseconds per Excute.

#include <Algorithm.h>

#include <cstdio>
#include <string>

#include "MedianTimer.h"
#include "SingleThreadOpenCv.h"
#include "TableBenchPages.h"
#include "TablePages.h"
#include "TimingArguments.h"

int main(int argc, char** argv) {
    TimingArguments arguments;
    std::string error;
    if (!ParseTimingArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "table_timing: %s\nusage: table_timing [--warmup N] [--runs N] page-name...\n",
                     error.c_str());
        return 2;
    }
    std::printf("# table_timing: %s\n", UseSingleThreadOpenCv().c_str());
    std::printf("# warm-up runs %d, timed runs %d\n", arguments.warmupRuns, arguments.timedRuns);
    const MedianTimer timer(arguments.warmupRuns, arguments.timedRuns);
    int failures = 0;
    for (const std::string& name : arguments.files) {
        benchtables::TablePage page;
        if (!benchtables::DrawNamedPage(name, page)) {
            std::fprintf(stderr, "table_timing: unknown page %s\n", name.c_str());
            ++failures;
            continue;
        }
        const double ms = timer.MedianMilliseconds([&] {
            CImageAlgorithmFindTable finder;
            cv::Mat lines;
            CImageAlgorithmFindTable::TableCellMap cells;
            finder.Excute(page.image, lines, cells);
        });
        CImageAlgorithmFindTable finder;
        cv::Mat lines;
        CImageAlgorithmFindTable::TableCellMap cells;
        finder.Excute(page.image, lines, cells);
        std::vector<TableCellBuildInfo> infos;
        const size_t tables = finder.GetTables(infos).size();
        std::vector<cv::Rect> found;
        for (const auto& entry : cells) found.insert(found.end(), entry.second.begin(), entry.second.end());
        const int matched = testpages::CountMatchedCells(found, page.cells);
        std::printf("%s\t%s\t%s\t%zu\t%zu\t%d\t%zu\t%.3f\n", name.c_str(), tables > 0 ? "table" : "text",
                    page.hasTable ? "table" : "text", tables, found.size(), matched, page.cells.size(), ms);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
