// Times Leptonica's table/text page decision (pixDecideIfTable, from its page segmentation) on
// the named table pages drawn in memory, for comparison with our table detection. The grey page
// is handed over as an 8-bit image (the copy is not timed); Leptonica binarises and reduces it
// itself inside the call. Leptonica runs on the calling thread only.
//
//   leptonica_table_timing [--warmup N] [--runs N] page-name...     (names: see TableBenchPages.h)
//
// One tab-separated row per page: name, decision ("table" for a score of 2 or more, the limit
// Leptonica's notes give, else "text"; "none" when it decided nothing), truth, the score (0 to 4,
// -1 undetermined), median milliseconds per call.

#include <leptonica/allheaders.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "MedianTimer.h"
#include "TableBenchPages.h"
#include "TimingArguments.h"

namespace {

constexpr l_int32 kTableScore = 2;  // scores from 2 up mean a table

// An 8-bit grey Pix holding the pixels of a grey 8-bit image.
PIX* ToPix(const cv::Mat& grey) {
    PIX* pix = pixCreate(grey.cols, grey.rows, 8);
    if (!pix) return nullptr;
    for (int y = 0; y < grey.rows; ++y) {
        l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    return pix;
}

}  // namespace

int main(int argc, char** argv) {
    TimingArguments arguments;
    std::string error;
    if (!ParseTimingArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr,
                     "leptonica_table_timing: %s\nusage: leptonica_table_timing [--warmup N] [--runs N] "
                     "page-name...\n",
                     error.c_str());
        return 2;
    }
    setMsgSeverity(L_SEVERITY_WARNING);  // not its informational notes on every call
    std::printf("# leptonica_table_timing: %s, pixDecideIfTable on the whole page, portrait, single thread\n",
                getLeptonicaVersion());
    std::printf("# warm-up runs %d, timed runs %d\n", arguments.warmupRuns, arguments.timedRuns);
    const MedianTimer timer(arguments.warmupRuns, arguments.timedRuns);
    int failures = 0;
    for (const std::string& name : arguments.files) {
        benchtables::TablePage page;
        PIX* pix = nullptr;
        if (!benchtables::DrawNamedPage(name, page) || !(pix = ToPix(page.image))) {
            std::fprintf(stderr, "leptonica_table_timing: cannot draw %s\n", name.c_str());
            ++failures;
            continue;
        }
        pixSetResolution(pix, page.dpi, page.dpi);  // it reduces the page by its resolution
        l_int32 score = -1;
        l_int32 status = 1;
        const double ms = timer.MedianMilliseconds(
            [&] { status = pixDecideIfTable(pix, nullptr, L_PORTRAIT_MODE, &score, nullptr); });
        pixDestroy(&pix);
        const char* decision = status != 0 || score < 0 ? "none" : (score >= kTableScore ? "table" : "text");
        std::printf("%s\t%s\t%s\t%d\t%.3f\n", name.c_str(), decision, page.hasTable ? "table" : "text", score,
                    ms);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
