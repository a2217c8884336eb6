// What a batch must never do to an archive, and how it ends: no route writes over an input, a
// killed batch is finished by running it again, and Ctrl-C stops without half files.

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "PagecleanTestSupport.h"
#include "TestPages.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// Every file below the folder with its bytes, hidden ones included.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = FileBytes(entry.path());
    return files;
}

size_t HiddenFiles(const fs::path& folder) {
    size_t n = 0;
    for (const auto& [name, bytes] : Contents(folder))
        n += fs::path(name).filename().string()[0] == '.' ? 1 : 0;
    return n;
}

cv::Mat LetterPage(int number) {
    cv::Mat page(300, 220, CV_8UC1, cv::Scalar(255));
    cv::putText(page, std::to_string(number), {40, 150}, cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0), 6);
    page(cv::Rect(0, 0, 12, 300)).setTo(0);  // a border for --borders to find
    return page;
}

TEST(PagecleanOverwrite, EveryRouteToAnInputIsRefusedBeforeAnyWork) {
    const struct {
        const char* route;
        // Prepares the folder (scans/a.png and scans/b.tif exist) and answers the arguments.
        std::function<std::string(const fs::path&)> arguments;
        const char* reason;
    } cases[] = {
        {"output folder is the input folder",
         [](const fs::path& d) {
             return ShellQuote((d / "scans").string()) + " --out " + ShellQuote((d / "scans").string());
         },
         "the folder of the input"},
        {"output folder is a link to the input folder",
         [](const fs::path& d) {
             fs::create_directory_symlink(d / "scans", d / "link");
             return ShellQuote((d / "scans" / "a.png").string()) + " --out " +
                    ShellQuote((d / "link").string());
         },
         "the folder of the input"},
        {"output folder written as another path to the input folder",
         [](const fs::path& d) {
             fs::create_directories(d / "other");
             return ShellQuote((d / "scans").string()) + " --out " +
                    ShellQuote((d / "other" / ".." / "scans" / ".").string());
         },
         "the folder of the input"},
        {"a manifest names an output",
         [](const fs::path& d) {
             fs::create_directories(d / "out");
             fs::copy_file(d / "scans" / "a.png", d / "out" / "a.png");
             std::ofstream(d / "list.txt") << "scans/a.png\nout/a.png\n";
             return ShellQuote("@" + (d / "list.txt").string()) + " --out " +
                    ShellQuote((d / "out").string());
         },
         "the folder of the input"},
        {"--format changes only the extension",
         [](const fs::path& d) {
             return ShellQuote((d / "scans" / "b.tif").string()) + " --format png --out " +
                    ShellQuote((d / "scans").string());
         },
         "the folder of the input"},
        {"--format names the input's own kind",
         [](const fs::path& d) {
             return ShellQuote((d / "scans" / "b.tif").string()) + " --format tif --out " +
                    ShellQuote((d / "scans").string());
         },
         "the folder of the input"},
        {"an output name is a hard link to an input",
         [](const fs::path& d) {
             fs::create_directories(d / "out");
             fs::create_hard_link(d / "scans" / "a.png", d / "out" / "a.png");
             return ShellQuote((d / "scans" / "a.png").string()) + " --out " +
                    ShellQuote((d / "out").string());
         },
         "would write over the input"},
        {"an output name is a symbolic link to an input",
         [](const fs::path& d) {
             fs::create_directories(d / "out");
             fs::create_symlink(d / "scans" / "b.tif", d / "out" / "b.tif");
             return ShellQuote((d / "scans" / "b.tif").string()) + " --out " +
                    ShellQuote((d / "out").string());
         },
         "would write over the input"},
        {"annotations into the input folder",
         [](const fs::path& d) {
             return ShellQuote((d / "scans").string()) + " --out " + ShellQuote((d / "out").string()) +
                    " --annotate " + ShellQuote((d / "scans").string());
         },
         "--annotate would write into"},
        {"the JSON records onto an input",
         [](const fs::path& d) {
             return ShellQuote((d / "scans").string()) + " --out " + ShellQuote((d / "out").string()) +
                    " --json " + ShellQuote((d / "scans" / "a.png").string());
         },
         "--json"},
        {"the JSON records onto the manifest",
         [](const fs::path& d) {
             std::ofstream(d / "list.txt") << "scans/a.png\n";
             return ShellQuote("@" + (d / "list.txt").string()) + " --out " +
                    ShellQuote((d / "out").string()) + " --json " + ShellQuote((d / "list.txt").string());
         },
         "--json"},
    };
    for (const auto& c : cases) {
        TestFolder dir;
        fs::create_directories(dir.path / "scans");
        ASSERT_TRUE(cv::imwrite((dir.path / "scans" / "a.png").string(), LetterPage(1)));
        ASSERT_TRUE(cv::imwrite((dir.path / "scans" / "b.tif").string(), LetterPage(2)));
        const std::string arguments = c.arguments(dir.path);
        const auto before = Contents(dir.path);
        const RunResult run = RunProgram("clean " + arguments + " --borders");
        EXPECT_EQ(run.status, 2) << c.route << "\n" << run.output;
        EXPECT_NE(run.output.find("inputs are never overwritten"), std::string::npos) << c.route << "\n"
                                                                                      << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.route << "\n" << run.output;
        EXPECT_EQ(Contents(dir.path), before) << c.route << ": nothing may be written";
    }
}

TEST(PagecleanOverwrite, AnOutputFolderBesideTheInputsIsAccepted) {
    TestFolder dir;
    fs::create_directories(dir.path / "scans");
    ASSERT_TRUE(cv::imwrite((dir.path / "scans" / "a.png").string(), LetterPage(1)));
    const RunResult run =
        RunProgram("clean " + ShellQuote((dir.path / "scans").string()) + " --borders --quiet --out " +
                   ShellQuote((dir.path / "scans-clean").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir.path / "scans-clean" / "a.png"));
}

TEST(PagecleanDuplicates, AFileReachedTwiceThroughALinkIsProcessedOnce) {
    TestFolder dir;
    fs::create_directories(dir.path / "scans");
    ASSERT_TRUE(cv::imwrite((dir.path / "scans" / "a.png").string(), LetterPage(1)));
    fs::create_symlink(dir.path / "scans" / "a.png", dir.path / "again.png");
    const std::string json = (dir.path / "r.jsonl").string();
    const RunResult run =
        RunProgram("clean " + ShellQuote((dir.path / "scans" / "a.png").string()) + " " +
                   ShellQuote((dir.path / "again.png").string()) + " --borders --quiet --out " +
                   ShellQuote((dir.path / "out").string()) + " --json " + ShellQuote(json));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir.path / "out" / "a.png"));
    EXPECT_FALSE(fs::exists(dir.path / "out" / "again.png"));
    const auto lines = ReadLines(json);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"skipped\": null"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"skipped\": \"same file as " + (dir.path / "scans" / "a.png").string() + "\""),
              std::string::npos)
        << lines[1];
}

// Pages that take long enough to clean that a signal finds the batch at work: A4 at 300 dpi, or
// at 150 dpi where only the order of events matters.
fs::path WriteSlowBatch(const fs::path& folder, int pages, bool halfSize = false) {
    fs::create_directories(folder);
    for (int i = 0; i < pages; ++i) {
        testpages::TextPageOptions options;
        options.seed = static_cast<unsigned>(100 + i);
        if (halfSize) {
            options.rows = 1754;
            options.cols = 1240;
            options.marginLeft = options.marginRight = 125;
            options.marginTop = options.marginBottom = 150;
            options.lineSpacing = 35;
            options.fontScale = 0.8;
            options.thickness = 2;
        }
        cv::Mat page = testpages::SkewPage(testpages::DrawTextPage(options), 1.0 + 0.2 * i);
        testpages::AddBlackBorder(page, 60, 0, 40, 0);
        char name[32];
        std::snprintf(name, sizeof name, "page%02d.png", i);
        cv::imwrite((folder / name).string(), page);
    }
    return folder;
}

// Waits (without a time limit: the test's own timeout guards a hang) until the child has
// written a visible output file or ended.
void AwaitFirstOutput(ChildProgram& child, const fs::path& out) {
    for (;;) {
        for (const auto& [name, bytes] : Contents(out))
            if (fs::path(name).filename().string()[0] != '.') return;
        if (child.Ended()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(PagecleanResume, SkipExistingAfterAKilledRunGivesTheOutputsOfOneWholeRun) {
    TestFolder dir;
    const fs::path scans = WriteSlowBatch(dir.path / "scans", 6, true);
    ASSERT_EQ(RunProgram("clean " + ShellQuote(scans.string()) + " --all --quiet --jobs 2 --out " +
                         ShellQuote((dir.path / "whole").string()))
                  .status,
              0);

    const fs::path out = dir.path / "resumed";
    {
        ChildProgram first({"clean", scans.string(), "--all", "--jobs", "2", "--out", out.string()});
        ASSERT_TRUE(first.Started());
        AwaitFirstOutput(first, out);
        first.Signal(SIGKILL);
        first.Wait();
    }
    const std::string json = (dir.path / "again.jsonl").string();
    const RunResult again =
        RunProgram("clean " + ShellQuote(scans.string()) + " --all --jobs 2 --skip-existing --out " +
                   ShellQuote(out.string()) + " --json " + ShellQuote(json));
    ASSERT_EQ(again.status, 0) << again.output;

    std::map<std::string, std::string> resumed;
    for (const auto& [name, bytes] : Contents(out))
        if (name[0] != '.') resumed[name] = bytes;  // a killed run may leave its temporaries
    const auto whole = Contents(dir.path / "whole");
    EXPECT_EQ(resumed.size(), whole.size());
    for (const auto& [name, bytes] : whole) EXPECT_TRUE(resumed[name] == bytes) << name << " differs";

    size_t skipped = 0;
    for (const auto& line : ReadLines(json))
        skipped += line.find("\"skipped\": \"outputs exist\"") != std::string::npos;
    EXPECT_GE(skipped, 1u) << "the page finished before the kill is left alone";
    EXPECT_NE(again.output.find("skipped"), std::string::npos) << again.output;
}

TEST(PagecleanInterrupt, TheFirstCtrlCFinishesThePagesInHandAndSaysSo) {
    TestFolder dir;
    const fs::path scans = WriteSlowBatch(dir.path / "scans", 8);
    const fs::path out = dir.path / "out";
    ChildProgram child({"clean", scans.string(), "--all", "--jobs", "2", "--out", out.string()});
    ASSERT_TRUE(child.Started());
    AwaitFirstOutput(child, out);
    child.Signal(SIGINT);
    const int status = child.Wait();
    if (child.Messages().find("8 pages from 8 files") != std::string::npos)
        GTEST_SKIP() << "the batch ended first";
    EXPECT_EQ(status, 1) << child.Messages();
    EXPECT_NE(child.Messages().find(" pages in hand, Ctrl-C again to stop now"), std::string::npos)
        << child.Messages();
    EXPECT_NE(child.Messages().find("stopped early on request"), std::string::npos) << child.Messages();
    EXPECT_EQ(HiddenFiles(out), 0u);
    for (const auto& [name, bytes] : Contents(out))
        EXPECT_FALSE(cv::imread((out / name).string(), cv::IMREAD_UNCHANGED).empty())
            << name << " is complete";
}

TEST(PagecleanInterrupt, TheSecondCtrlCStopsAtOnceLeavingNoPartialFile) {
    TestFolder dir;
    const fs::path scans = WriteSlowBatch(dir.path / "scans", 8);
    const fs::path out = dir.path / "out";
    const std::string json = (dir.path / "r.jsonl").string();
    ChildProgram child(
        {"clean", scans.string(), "--all", "--jobs", "2", "--out", out.string(), "--json", json});
    ASSERT_TRUE(child.Started());
    AwaitFirstOutput(child, out);
    child.Signal(SIGINT);
    ASSERT_TRUE(child.ReadUntil("Ctrl-C again to stop now")) << child.Messages();
    child.Signal(SIGINT);
    const int status = child.Wait();
    EXPECT_EQ(status, 128 + SIGINT) << child.Messages();
    EXPECT_EQ(child.Messages().find("pages from"), std::string::npos) << "no summary: it stopped at once";
    EXPECT_EQ(HiddenFiles(dir.path), 0u) << "no temporary left behind";
    EXPECT_FALSE(fs::exists(json)) << "the records of an abandoned batch are not published half";
    for (const auto& [name, bytes] : Contents(out))
        EXPECT_FALSE(cv::imread((out / name).string(), cv::IMREAD_UNCHANGED).empty())
            << name << " is complete";
}

}  // namespace
}  // namespace pageclean
