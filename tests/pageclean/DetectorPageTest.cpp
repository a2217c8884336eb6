// Every detector of a page reads the same decoded pixels, so a detector that wrote into its page
// would change what the detectors after it see (and what a clean run keeps). These tests run each
// detector on the realistic sample pages, grey and colour, and on a window into a larger image,
// and hold the page to its bytes before the run.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "PageAnalyser.h"
#include "PageDetector.h"
#include "SamplePages.h"

namespace pageclean {
namespace {

// The first sample where the two pages differ, or "" when they are the same.
std::string FirstChange(const cv::Mat& before, const cv::Mat& after) {
    if (before.size() != after.size() || before.type() != after.type()) return "size or type changed";
    for (int y = 0; y < before.rows; ++y) {
        const uchar* a = before.ptr<uchar>(y);
        const uchar* b = after.ptr<uchar>(y);
        for (int x = 0; x < before.cols * before.channels(); ++x)
            if (a[x] != b[x]) return "row " + std::to_string(y) + ", byte " + std::to_string(x);
    }
    return "";
}

struct NamedPage {
    std::string name;
    cv::Mat page;
};

// The sample set at a modest resolution, each page as drawn and in the other colour kind, plus a
// window (a half of the double-page scan) that is not one compact block of memory.
std::vector<NamedPage> PagesToRun() {
    std::vector<NamedPage> pages;
    for (const auto& sample : testpages::DrawSampleSet(150, 3)) {
        const cv::Mat& page = sample.pages.front();
        cv::Mat other;
        if (page.channels() == 3)
            cv::cvtColor(page, other, cv::COLOR_BGR2GRAY);
        else
            cv::cvtColor(page, other, cv::COLOR_GRAY2BGR);
        pages.push_back({sample.name, page});
        pages.push_back({sample.name + " (other colour kind)", other});
    }
    const cv::Mat& wide = pages.front().page;
    pages.push_back({"left half of " + pages.front().name, wide(cv::Rect(0, 0, wide.cols / 2, wide.rows))});
    return pages;
}

TEST(DetectorPage, EveryDetectorLeavesItsPageUnchanged) {
    std::vector<NamedPage> pages = PagesToRun();
    ASSERT_GE(pages.size(), 10u);
    EXPECT_FALSE(pages.back().page.isContinuous());
    int found = 0;
    for (NamedPage& named : pages) {
        const cv::Mat before = named.page.clone();
        for (const auto& detector : AllDetectors()) {
            const DetectorResult result = RunDetector(*detector, named.page);
            EXPECT_EQ(result.error, "") << detector->Name() << " on " << named.name;
            if (result.found) ++found;
            const std::string change = FirstChange(before, named.page);
            EXPECT_EQ(change, "") << detector->Name() << " wrote into " << named.name;
            // Only the detector that wrote is named; the next one gets the page back.
            if (!change.empty()) before.copyTo(named.page);
        }
    }
    // The detectors did their work on these pages rather than refusing them.
    EXPECT_GT(found, static_cast<int>(pages.size()));
}

}  // namespace
}  // namespace pageclean
