#include "BenchPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TestPages.h"

namespace benchpages {

namespace {

// Skews of the 300 dpi page besides the reference skew, degrees.
const double kFurtherSkewsDegrees[] = {-4.3, -1.2, 0.6, 2.5, 4.8};

int Scaled(int pixelsAt300Dpi, double factor) {
    return std::max(1, static_cast<int>(std::lround(pixelsAt300Dpi * factor)));
}

std::string SkewName(double skewDegrees) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "a4-300dpi-skew%+.1f", skewDegrees);
    return buffer;
}

}  // namespace

cv::Mat DrawPage(int dpi, double skewDegrees) {
    const double factor = static_cast<double>(dpi) / kReferenceDpi;
    const testpages::TextPageOptions reference;
    testpages::TextPageOptions options;
    options.rows = Scaled(reference.rows, factor);
    options.cols = Scaled(reference.cols, factor);
    options.marginLeft = Scaled(reference.marginLeft, factor);
    options.marginTop = Scaled(reference.marginTop, factor);
    options.marginRight = Scaled(reference.marginRight, factor);
    options.marginBottom = Scaled(reference.marginBottom, factor);
    options.lineSpacing = Scaled(reference.lineSpacing, factor);
    options.fontScale = reference.fontScale * factor;
    options.thickness = Scaled(reference.thickness, factor);
    return testpages::SkewPage(testpages::DrawTextPage(options), skewDegrees);
}

std::vector<BenchPage> ComparisonPages() {
    std::vector<BenchPage> pages = {
        {"a4-300dpi-ref", kReferenceDpi, kReferenceSkewDegrees},
        {"a4-150dpi-ref", 150, kReferenceSkewDegrees},
        {"a4-600dpi-ref", 600, kReferenceSkewDegrees},
        {"a4-300dpi-straight", kReferenceDpi, 0.0},
    };
    for (double skew : kFurtherSkewsDegrees) pages.push_back({SkewName(skew), kReferenceDpi, skew});
    return pages;
}

}  // namespace benchpages
