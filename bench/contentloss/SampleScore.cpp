#include "SampleScore.h"

#include <opencv2/imgproc.hpp>

#include "PageFiles.h"
#include "PageLoss.h"
#include "SamplePages.h"

namespace contentloss {

std::vector<SampleScoreRow> ScoreSamples(const std::filesystem::path& originals,
                                         const std::filesystem::path& cleaned, int dpi, unsigned seed) {
    std::vector<SampleScoreRow> rows;
    for (const auto& sample : testpages::DrawSampleSet(dpi, seed, true)) {
        const int count = static_cast<int>(sample.pages.size());
        for (int index = 0; index < count; ++index) {
            const OriginalPage page{originals / sample.name, index, count};
            const cv::Mat original = ReadPage(page.file, index);
            const std::filesystem::path cleanedFile = CleanedFileFor(page, cleaned);
            const cv::Mat after = cleanedFile.empty() ? cv::Mat() : ReadPage(cleanedFile, 0);
            std::string problem;
            if (original.empty() || original.size() != sample.pages[static_cast<size_t>(index)].size())
                problem = "original missing or not drawn at this resolution and seed";
            else if (after.empty())
                problem = "no cleaned page";
            else if (after.size() != original.size())
                problem = "cleaned page has another size";
            for (const auto& truth : sample.truth) {
                if (truth.page != index) continue;
                SampleScoreRow row{page.Name(), truth.what, 0, 0, problem};
                if (problem.empty()) {
                    cv::Mat counted, changed;
                    if (truth.what == "stamp") {
                        counted = truth.mask & ColourMask(original);
                        changed = counted & ~ColourMask(after);
                    } else {
                        const cv::Mat grey = GreyOf(original);
                        const int level = OtsuLevel(grey);
                        counted = truth.mask & (grey < level);
                        changed = counted & (GreyOf(after) >= level);
                    }
                    row.pixels = cv::countNonZero(counted);
                    row.changed = cv::countNonZero(changed);
                }
                rows.push_back(row);
            }
        }
    }
    return rows;
}

}  // namespace contentloss
