// What a user sees of a batch beyond the files: the HTML report rendered by a real browser, and
// the README's scale-out recipe run for real with GNU parallel.

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "PagecleanTestSupport.h"
#include "SamplePages.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// The shell's `command -v` exits 0 only when the program is found, so a zero status means it is
// installed.
bool OnPath(const std::string& program) { return RunShell("command -v " + program + " >/dev/null") == 0; }

std::string Bytes(const fs::path& path) {
    std::stringstream s;
    // The file is read in binary as one string, so the shard and single-run outputs below are
    // compared byte for byte.
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// A small batch of the sample scans at 100 dpi (quick, and still every kind of defect).
std::vector<std::string> WriteSamples(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (const auto& sample : testpages::DrawSampleSet(100, 3)) {
        const fs::path path = folder / sample.name;
        // Samples with more than one page go into one multi-page file, and the others are written
        // as a single image.
        const bool ok = sample.pages.size() > 1 ? cv::imwritemulti(path.string(), sample.pages)
                                                : cv::imwrite(path.string(), sample.pages.front());
        // Only samples that were written are named, so every later check looks for a file that
        // exists.
        if (ok) names.push_back(sample.name);
    }
    return names;
}

TEST(PagecleanReport, RendersInAHeadlessBrowserWithEveryPage) {
    if (!OnPath("chromium")) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    TestFolder dir;
    const std::vector<std::string> names = WriteSamples(dir.path / "in");
    ASSERT_FALSE(names.empty());
    std::string output;
    ASSERT_EQ(RunShell(ShellQuote(PAGECLEAN_PROGRAM) + " analyse " + ShellQuote((dir.path / "in").string()) +
                           " --quiet --report " + ShellQuote((dir.path / "report").string()),
                       &output),
              0)
        << output;
    const std::string page = "file://" + (dir.path / "report" / "index.html").string();
    // The browser gets a profile folder inside the test folder, so nothing from an earlier run or
    // from the user's own profile is used.
    const std::string browser =
        "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        ShellQuote((dir.path / "profile").string());
    std::string dom;
    ASSERT_EQ(RunShell("timeout 120 " + browser + " --dump-dom " + ShellQuote(page) + " 2>/dev/null", &dom),
              0)
        << dom;
    // The dumped DOM must name every input, so a page the report left out fails here.
    for (const auto& name : names)
        EXPECT_NE(dom.find(name), std::string::npos) << name << " missing from the report";
    EXPECT_NE(dom.find("<img"), std::string::npos);

    const fs::path shot = dir.path / "shot.png";
    ASSERT_EQ(RunShell("timeout 120 " + browser + " --window-size=1280,900 --screenshot=" +
                       ShellQuote(shot.string()) + " " + ShellQuote(page)),
              0);
    const cv::Mat picture = cv::imread(shot.string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(picture.empty());
    cv::Mat ink;
    // The inverse threshold turns pixels darker than 200 white and all others black. In a 1280 by
    // 900 shot of 1,152,000 pixels, the check below needs more than 11,520 dark pixels.
    cv::threshold(picture, ink, 200, 255, cv::THRESH_BINARY_INV);
    const double inkShare = cv::countNonZero(ink) / static_cast<double>(picture.total());
    EXPECT_GT(inkShare, 0.01) << "the rendered report is blank";
}

TEST(PagecleanRecipe, GnuParallelShardsEqualASingleRun) {
    if (!OnPath("parallel"))
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps installs it)";
    TestFolder dir;
    const std::vector<std::string> names = WriteSamples(dir.path / "in");
    std::ofstream manifest(dir.path / "archive.txt");
    for (const auto& name : names) manifest << "in/" << name << "\n";
    // The manifest is closed so that its lines are flushed to disk before the program reads the
    // list.
    manifest.close();
    const std::string program = ShellQuote(PAGECLEAN_PROGRAM);
    const std::string list = ShellQuote("@" + (dir.path / "archive.txt").string());

    std::string output;
    ASSERT_EQ(RunShell(program + " clean " + list + " --all --quiet --jobs 1 --out " +
                           ShellQuote((dir.path / "single").string()),
                       &output),
              0)
        << output;
    // The README's recipe, with local workers standing in for hosts.
    ASSERT_EQ(RunShell("cd " + ShellQuote(dir.path.string()) + " && parallel --will-cite -j 3 " + program +
                           " clean " + list +
                           " --all --quiet --shard {}/3 --out spread --json records-{}.jsonl ::: 1 2 3",
                       &output),
              0)
        << output;

    std::set<std::string> single;
    std::set<std::string> spread;
    // Both runs must make the same set of file names, and the loop after that requires each file
    // to be byte-identical.
    for (const auto& entry : fs::directory_iterator(dir.path / "single"))
        single.insert(entry.path().filename());
    for (const auto& entry : fs::directory_iterator(dir.path / "spread"))
        spread.insert(entry.path().filename());
    EXPECT_EQ(spread, single);
    for (const auto& name : single)
        EXPECT_EQ(Bytes(dir.path / "spread" / name), Bytes(dir.path / "single" / name)) << name;

    std::multiset<std::string> inputs;
    for (int k = 1; k <= 3; ++k) {
        std::ifstream records(dir.path / ("records-" + std::to_string(k) + ".jsonl"));
        std::string line;
        // The key keeps the line up to the page field plus the 14 characters from that field's
        // start, so two pages of one file give different keys.
        while (std::getline(records, line))
            inputs.insert(line.substr(0, line.find(", \"page\": ")) +
                          line.substr(line.find(", \"page\": "), 14));
    }
    size_t pages = 0;
    // booklet.tif has two pages and every other sample has one, which gives the number of records
    // expected.
    for (const auto& name : names) pages += name == "booklet.tif" ? 2 : 1;
    // The multiset size counts every record. The set size counts distinct ones, so when both equal
    // the page count, no page is missing or repeated.
    EXPECT_EQ(inputs.size(), pages);
    EXPECT_EQ(std::set<std::string>(inputs.begin(), inputs.end()).size(), pages) << "each page exactly once";
}

}  // namespace
}  // namespace pageclean
