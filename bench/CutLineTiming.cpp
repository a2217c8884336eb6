// Times CImageAlgorithmFindAutoCutLine::Excute on scan files, single thread: each scan is loaded
// once (grey, 8 bit) and only Excute on the in-memory image is timed.
//
//   cutline_timing [--warmup N] [--runs N] scan...
//
// prints one tab-separated row per scan: file, "ok" or "none" (no cut line found), "v" or "h"
// (vertical or horizontal cut), the position of the cut line's middle (x for a vertical cut, y
// for a horizontal one) and the median time in milliseconds. Lines starting with '#' are remarks.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <Algorithm.h>

#include <cstdio>
#include <string>

#include "MedianTimer.h"
#include "SingleThreadOpenCv.h"
#include "TimingArguments.h"

int main(int argc, char** argv) {
    TimingArguments arguments;
    std::string error;
    if (!ParseTimingArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "cutline_timing: %s\nusage: cutline_timing [--warmup N] [--runs N] scan...\n",
                     error.c_str());
        return 2;
    }
    std::printf("# cutline_timing: %s\n", UseSingleThreadOpenCv().c_str());
    std::printf("# warm-up runs %d, timed runs %d\n", arguments.warmupRuns, arguments.timedRuns);

    const MedianTimer timer(arguments.warmupRuns, arguments.timedRuns);
    int failures = 0;
    for (const std::string& file : arguments.files) {
        cv::Mat scan = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (scan.empty()) {
            std::fprintf(stderr, "cutline_timing: cannot read %s\n", file.c_str());
            ++failures;
            continue;
        }
        bool found = false;
        bool vertical = true;
        cv::Point_<float> middle;
        const double ms = timer.MedianMilliseconds([&] {
            CImageAlgorithmFindAutoCutLine cut;
            found = cut.Excute(scan);
            vertical = cut.IsVerticalCutLines();
            middle = cut.GetAuotCutLineCenterPoint();
        });
        std::printf("%s\t%s\t%s\t%.1f\t%.3f\n", file.c_str(), found ? "ok" : "none", vertical ? "v" : "h",
                    vertical ? middle.x : middle.y, ms);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
