#include "CommandLine.h"

#include <gtest/gtest.h>

namespace pageclean {
namespace {

TEST(PagecleanCommandLine, ReadsAnalyseWithItsOptions) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"analyse", "a.png", "--json", "r.jsonl", "scans", "--annotate", "ann",
                                  "--jobs", "3", "--shard", "2/5", "--only", "skew,holes", "@list.txt"},
                                 options, error))
        << error;
    EXPECT_EQ(options.command, Command::Analyse);
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.png", "scans", "@list.txt"}));
    EXPECT_EQ(options.jsonPath, "r.jsonl");
    EXPECT_EQ(options.annotateDir, "ann");
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.shard, 2);
    EXPECT_EQ(options.shardCount, 5);
    EXPECT_EQ(options.detectors, (std::vector<std::string>{"skew", "holes"}));
}

TEST(PagecleanCommandLine, AllTurnsOnEveryEdit) {
    Options options;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"clean", "p.tif", "--out", "o", "--all", "--format", "tiff"}, options, error));
    EXPECT_TRUE(options.clean.deskew && options.clean.borders && options.clean.holes &&
                options.clean.specks && options.clean.marks && options.clean.split && options.clean.noise);
    EXPECT_EQ(options.format, "tif");
}

TEST(PagecleanCommandLine, DoubleDashTakesTheRestAsPages) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"analyse", "--", "--odd-name.png", "-x.png"}, options, error));
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"--odd-name.png", "-x.png"}));
}

TEST(PagecleanCommandLine, RefusesBadUsageWithAReason) {
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{}, "no command"},
        {{"scan", "a.png"}, "unknown command"},
        {{"analyse"}, "no pages"},
        {{"clean", "a.png", "--deskew"}, "--out"},
        {{"clean", "a.png", "--out", "o"}, "at least one edit"},
        {{"analyse", "a.png", "--deskew"}, "option of clean"},
        {{"analyse", "a.png", "--jobs", "0"}, "--jobs"},
        {{"analyse", "a.png", "--jobs", "4x"}, "--jobs"},
        {{"analyse", "a.png", "--shard", "4/3"}, "--shard"},
        {{"analyse", "a.png", "--shard", "0/3"}, "--shard"},
        {{"analyse", "a.png", "--shard", "1"}, "--shard"},
        {{"analyse", "a.png", "--only", "skew,nonsense"}, "nonsense"},
        {{"analyse", "a.png", "--json"}, "needs a value"},
        {{"analyse", "a.png", "--frobnicate"}, "unknown option"},
        {{"clean", "a.png", "--out", "o", "--all", "--format", "gif"}, "--format"},
        {{"analyse", "a.png", "--out", "o"}, "options of clean"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.arguments, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
    }
}

}  // namespace
}  // namespace pageclean

#include "Progress.h"

namespace pageclean {
namespace {

TEST(PagecleanProgress, DescribesDoneRateAndTimeLeft) {
    EXPECT_EQ(Progress::Describe(0, 24, 0, 0.0), "0/24 files");
    EXPECT_EQ(Progress::Describe(12, 24, 0, 4.0), "12/24 files, 3.00 files/s, 4 s left");
    EXPECT_EQ(Progress::Describe(12, 24, 2, 4.0), "12/24 files, 2 failed, 3.00 files/s, 4 s left");
    EXPECT_EQ(Progress::Describe(1, 1000, 0, 2.0), "1/1000 files, 0.50 files/s, 33:18 left");
    EXPECT_EQ(Progress::Describe(24, 24, 0, 8.0), "24/24 files, 3.00 files/s");
}

}  // namespace
}  // namespace pageclean
