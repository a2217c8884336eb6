/*
 * Builds the page list shared by the benchmarks and comparisons, and leaves all drawing to
 * testpages::DrawTextPageAtDpi, so a given dpi and skew always give the same pixels in every
 * program.
 */
#include "BenchPages.h"

#include <cstdio>

#include "TestPages.h"

namespace benchpages {

namespace {

// Skews of the 300 dpi page besides the reference skew, degrees.
const double kFurtherSkewsDegrees[] = {-4.3, -1.2, 0.6, 2.5, 4.8};

std::string SkewName(double skewDegrees) {
    char buffer[32];
    // %+.1f always writes a sign and one decimal, so -4.3 gives "a4-300dpi-skew-4.3" and 0.6 gives
    // "a4-300dpi-skew+0.6".
    std::snprintf(buffer, sizeof buffer, "a4-300dpi-skew%+.1f", skewDegrees);
    return buffer;
}

}  // namespace

cv::Mat DrawPage(int dpi, double skewDegrees) { return testpages::DrawTextPageAtDpi(dpi, skewDegrees); }

std::vector<BenchPage> ComparisonPages() {
    std::vector<BenchPage> pages = {
        {"a4-300dpi-ref", kReferenceDpi, kReferenceSkewDegrees},
        {"a4-150dpi-ref", 150, kReferenceSkewDegrees},
        {"a4-600dpi-ref", 600, kReferenceSkewDegrees},
        {"a4-300dpi-straight", kReferenceDpi, 0.0},
    };
    // Appended after the four fixed pages, so indices 0 to 3 keep their meaning.
    for (double skew : kFurtherSkewsDegrees) pages.push_back({SkewName(skew), kReferenceDpi, skew});
    return pages;
}

}  // namespace benchpages
