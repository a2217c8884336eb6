#pragma once

// Scores a cleaner on the generated sample scans, whose defects are known pixel by pixel: for
// each drawn defect the share of its pixels the cleaner removed, and the share of the text ink it
// kept. The originals are the files the sample program wrote (read back, so that a JPEG sample is
// scored on its decoded pixels); the truth is drawn again from the same resolution and seed.
//
// A defect pixel counts when it is ink in the original (darker than the original's Otsu
// threshold) and is removed when it is at or above that threshold in the cleaned page; a stamp
// pixel counts when it is colour in the original (see PageLoss.h) and is removed when it is no
// longer colour. A text pixel is lost when it became light.

#include <filesystem>
#include <string>
#include <vector>

namespace contentloss {

struct SampleScoreRow {
    std::string page;     // sample file, "#2" for its second page
    std::string what;     // "text" or the defect
    long pixels = 0;      // counted pixels of the original
    long changed = 0;     // removed (a defect) or lost (text)
    std::string problem;  // when the page could not be scored
    double Share() const {
        return pixels > 0 ? static_cast<double>(changed) / static_cast<double>(pixels) : 0.0;
    }
};

std::vector<SampleScoreRow> ScoreSamples(const std::filesystem::path& originals,
                                         const std::filesystem::path& cleaned, int dpi, unsigned seed);

}  // namespace contentloss
