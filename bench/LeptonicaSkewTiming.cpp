// Times Leptonica's pixFindSkew on page files, for comparison with our deskew. Each page is read
// and binarised (1 bit per pixel, fixed threshold) once; only the pixFindSkew call on the
// in-memory 1-bpp image is timed. Leptonica runs on the calling thread only.
// Output: see TimingArguments.h; angles are converted to our convention, and a page where
// Leptonica's confidence is too low for its own deskew is reported as found nothing ("none").

#include <leptonica/allheaders.h>

#include <cstdio>
#include <string>

#include "MedianTimer.h"
#include "TimingArguments.h"

namespace {

// Grey level below which a pixel becomes ink in the 1-bpp image (pages are black on white).
constexpr l_int32 kBinaryThreshold = 128;

// Below this confidence Leptonica's own deskew (pixDeskew) leaves the page as it is: the angle it
// returns then is no answer (on small pages, reduced four times for the sweep, it often has none).
constexpr l_float32 kLeptonicaMinConfidence = 3.0f;

// pixFindSkew reports the angle that turns the page straight, and it comes out negative for
// text lines descending to the right (checked on generated pages with +2.5 and -4.3 degrees of
// skew), so its sign is the opposite of ours.
constexpr double kLeptonicaToOurSign = -1.0;

}  // namespace

int main(int argc, char** argv) {
    TimingArguments arguments;
    std::string error;
    if (!ParseTimingArguments(argc, argv, arguments, error)) {
        std::fprintf(
            stderr,
            "leptonica_skew_timing: %s\nusage: leptonica_skew_timing [--warmup N] [--runs N] page...\n",
            error.c_str());
        return 2;
    }
    std::printf("# leptonica_skew_timing: %s, pixFindSkew with its default sweep and search, single thread\n",
                getLeptonicaVersion());
    std::printf("# warm-up runs %d, timed runs %d\n", arguments.warmupRuns, arguments.timedRuns);

    const MedianTimer timer(arguments.warmupRuns, arguments.timedRuns);
    int failures = 0;
    for (const std::string& file : arguments.files) {
        PIX* page = pixRead(file.c_str());
        PIX* binary = page ? pixConvertTo1(page, kBinaryThreshold) : nullptr;
        pixDestroy(&page);
        if (!binary) {
            std::fprintf(stderr, "leptonica_skew_timing: cannot read %s\n", file.c_str());
            ++failures;
            continue;
        }
        l_float32 angle = 0.0f;
        l_float32 confidence = 0.0f;
        l_int32 status = 1;
        const double ms =
            timer.MedianMilliseconds([&] { status = pixFindSkew(binary, &angle, &confidence); });
        const l_int32 width = pixGetWidth(binary);
        const l_int32 height = pixGetHeight(binary);
        pixDestroy(&binary);
        std::printf("# %s: %d x %d, confidence %.2f\n", file.c_str(), width, height, confidence);
        PrintTimingRow(file, status == 0 && confidence >= kLeptonicaMinConfidence,
                       kLeptonicaToOurSign * angle, ms);
    }
    return failures == 0 ? 0 : 1;
}
