// Times CImageAlgorithmDeskew::Excute on page files, single thread: each page is loaded once
// (grey, 8 bit) and only Excute on the in-memory image is timed. Output: see TimingArguments.h.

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
    // Bad arguments exit with 2, while unreadable pages later give 1, so a script can tell the two
    // cases apart.
    if (!ParseTimingArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "deskew_timing: %s\nusage: deskew_timing [--warmup N] [--runs N] page...\n",
                     error.c_str());
        return 2;
    }
    // Called before any timing so that its thread setting holds for every run; the text it returns
    // becomes a remark line.
    std::printf("# deskew_timing: %s\n", UseSingleThreadOpenCv().c_str());
    std::printf("# warm-up runs %d, timed runs %d\n", arguments.warmupRuns, arguments.timedRuns);

    const MedianTimer timer(arguments.warmupRuns, arguments.timedRuns);
    int failures = 0;
    for (const std::string& file : arguments.files) {
        // The file is decoded outside the timed lambda, so reading and decoding stay out of the
        // figures.
        cv::Mat page = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (page.empty()) {
            std::fprintf(stderr, "deskew_timing: cannot read %s\n", file.c_str());
            ++failures;
            continue;
        }
        bool found = false;
        float angle = 0.0f;
        // Each timed run builds a fresh deskew object, so construction is counted; found and angle
        // keep the values of the last run.
        const double ms = timer.MedianMilliseconds([&] {
            CImageAlgorithmDeskew deskew;
            found = deskew.Excute(page);
            angle = deskew.GetSkewAngle();
        });
        PrintTimingRow(file, found, angle, ms);
    }
    // A failed read skips that file but the remaining files are still timed.
    return failures == 0 ? 0 : 1;
}
