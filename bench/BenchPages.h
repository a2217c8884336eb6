#pragma once

// The pages the benchmarks run on: the A4 reference page drawn at 150, 300 and 600 dpi and the
// 300 dpi page at a range of known skews. Every program of bench/ draws its pages here so that
// the in-memory benchmark and the file-based comparison see the same pixels.
//
// Angle convention: degrees, positive = text lines descending to the right.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "TestPages.h"

namespace benchpages {

constexpr int kReferenceDpi = testpages::kReferenceDpi;
constexpr double kReferenceSkewDegrees = 1.7;

struct BenchPage {
    std::string name;  // file stem, e.g. "a4-300dpi-ref"
    int dpi = kReferenceDpi;
    double skewDegrees = 0.0;
};

// The reference page (A4 at the given resolution, grey, text lines) skewed by skewDegrees.
// 3508 x 2479 at 300 dpi; margins, line spacing, font size and stroke scale with the resolution.
cv::Mat DrawPage(int dpi, double skewDegrees);

// The set compared by scripts/bench: the reference page at 150, 300 and 600 dpi (skew
// kReferenceSkewDegrees), the 300 dpi page straight, and the 300 dpi page at further skews
// between -5 and +5 degrees.
std::vector<BenchPage> ComparisonPages();

}  // namespace benchpages
