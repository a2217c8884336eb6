/*
 * Tests ParseCommandLine, which fills an Options from an argument list or returns false with a
 * message in error, and the option table that both the parser and UsageText read. The cases check
 * which field each option sets, values it normalises, "--" ending option parsing, refusals with
 * their reasons, and that each option in the table is accepted by exactly the commands it lists.
 * Help in any spelling turns the command into Help and records the command it was asked about as
 * helpTopic. A last group checks the one-line status text of Progress::Describe.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace pageclean {
namespace {

// Options and pages may be interleaved: the three page arguments land in inputs in their given
// order, and "@list.txt" stays a plain input string rather than being expanded while parsing.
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
    // "2/5" is split at the slash into shard 2 and shardCount 5.
    EXPECT_EQ(options.shard, 2);
    EXPECT_EQ(options.shardCount, 5);
    EXPECT_EQ(options.detectors, (std::vector<std::string>{"skew", "holes"}));
}

// Only the seven edit flags checked below are required to turn on under --all.
TEST(PagecleanCommandLine, AllTurnsOnEveryEdit) {
    Options options;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"clean", "p.tif", "--out", "o", "--all", "--format", "tiff"}, options, error));
    EXPECT_TRUE(options.clean.deskew && options.clean.borders && options.clean.holes &&
                options.clean.specks && options.clean.marks && options.clean.split && options.clean.noise);
    // The spelling "tiff" is stored as "tif", so later code sees one name per format.
    EXPECT_EQ(options.format, "tif");
}

TEST(PagecleanCommandLine, DoubleDashTakesTheRestAsPages) {
    Options options;
    std::string error;
    // After "--" even arguments that begin with dashes are taken as page names.
    ASSERT_TRUE(ParseCommandLine({"analyse", "--", "--odd-name.png", "-x.png"}, options, error));
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"--odd-name.png", "-x.png"}));
}

TEST(PagecleanCommandLine, RefusesBadUsageWithAReason) {
    // Shards count from 1, so 0/3 and 4/3 are out of range and a bare "1" lacks its "/N"; --jobs
    // needs a whole positive number, so "0" and "4x" fail; clean needs both --out and at least one
    // edit.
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
        {{"analyse", "a.png", "--out", "o"}, "option of clean"},
    };
    // Each case must fail, and the error must contain the case's fragment; matching a fragment
    // leaves the rest of the wording free to change.
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.arguments, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
    }
}

// The parser is made from the table: every option is taken by exactly the commands the table
// names and refused by the others, so usage and parsing cannot drift apart.
TEST(PagecleanCommandLine, EveryOptionOfTheTableIsTakenByItsCommandsOnly) {
    // Each command with the least arguments it accepts on its own, so that adding one option
    // decides success by itself; for clean, --deskew supplies the edit it requires.
    const struct {
        Command command;
        const char* name;
        std::vector<std::string> needed;  // what the command needs besides the option
    } commands[] = {
        {Command::Analyse, "analyse", {"a.png", "--annotate", "ann"}},
        {Command::Clean, "clean", {"a.png", "--out", "o", "--deskew"}},
        {Command::Merge, "merge", {"r.jsonl", "--json", "all.jsonl"}},
    };
    // Maps each value placeholder the table uses to an argument the parser accepts; a new
    // placeholder in the table fails the assertion below until a sample is added here.
    const std::map<std::string, std::string> sample = {{"DIR", "d"},     {"FILE", "f.jsonl"},
                                                       {"N", "2"},       {"K/N", "1/2"},
                                                       {"LIST", "skew"}, {"png|tif|jpg|pnm", "tif"}};
    for (const auto& option : OptionTable()) {
        // An entry without a set function is not parsed as an ordinary option and is left out.
        if (!option.set) continue;  // --help
        for (const auto& c : commands) {
            std::vector<std::string> arguments = {c.name};
            arguments.insert(arguments.end(), c.needed.begin(), c.needed.end());
            arguments.push_back(option.name);
            if (!option.value.empty()) {
                ASSERT_TRUE(sample.count(option.value)) << option.name << " " << option.value;
                arguments.push_back(sample.at(option.value));
            }
            Options options;
            std::string error;
            const bool belongs =
                std::find(option.commands.begin(), option.commands.end(), c.command) != option.commands.end();
            // Parsing must succeed exactly when the table lists this command for the option, and
            // any refusal must say whose option it is.
            EXPECT_EQ(ParseCommandLine(arguments, options, error), belongs)
                << c.name << " " << option.name << ": " << error;
            if (!belongs) {
                EXPECT_NE(error.find("is an option of"), std::string::npos) << error;
            }
        }
    }
}

// "-q" is the short form of quiet, "jpeg" is stored as "jpg", and "-" is kept literally as the
// JSON path.
TEST(PagecleanCommandLine, SwitchesAndValuesSetTheirFields) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"clean", "p.png", "--out", "o", "--holes", "--stamps", "-q",
                                  "--skip-existing", "--format", "jpeg", "--report", "rep", "--json", "-"},
                                 options, error))
        << error;
    EXPECT_TRUE(options.clean.holes && options.clean.stamps);
    // Edits not named stay off, even those that --all would turn on.
    EXPECT_FALSE(options.clean.deskew || options.clean.borders || options.clean.split);
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.skipExisting);
    EXPECT_EQ(options.format, "jpg");
    EXPECT_EQ(options.reportDir, "rep");
    EXPECT_EQ(options.jsonPath, "-");
}

// The help command, --help before or after a command, and -h after a page all give command Help;
// the topic is the named command, or Help when none is named.
TEST(PagecleanCommandLine, HelpNamesItsCommand) {
    const struct {
        std::vector<std::string> arguments;
        Command topic;
    } cases[] = {
        {{"help"}, Command::Help},
        {{"--help"}, Command::Help},
        {{"help", "clean"}, Command::Clean},
        {{"clean", "--help"}, Command::Clean},
        {{"clean", "a.png", "-h"}, Command::Clean},
        {{"help", "analyse"}, Command::Analyse},
        {{"analyse", "--help"}, Command::Analyse},
        {{"merge", "--help"}, Command::Merge},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.arguments, options, error)) << error;
        EXPECT_EQ(options.command, Command::Help);
        // The printed argument count tells which case failed.
        EXPECT_EQ(options.helpTopic, c.topic) << c.arguments.size();
    }
    Options options;
    std::string error;
    // Asking for help on a command that does not exist is refused rather than falling back to
    // general help.
    EXPECT_FALSE(ParseCommandLine({"help", "scan"}, options, error));
    EXPECT_NE(error.find("no command called 'scan'"), std::string::npos) << error;
}

// For each command, every table option must appear on exactly one line of that command's usage
// that holds its name, its value placeholder and its help text, and on no line of another
// command's usage.
TEST(PagecleanCommandLine, ACommandsHelpListsItsOptionsOneLineEach) {
    for (Command command : {Command::Analyse, Command::Clean, Command::Merge}) {
        const std::string text = UsageText(command);
        for (const auto& option : OptionTable()) {
            const bool belongs =
                std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
            size_t lines = 0;
            std::istringstream in(text);
            std::string line;
            while (std::getline(in, line)) {
                // Name and placeholder are matched together and the help text must share the line,
                // so a line that merely mentions the option elsewhere is not counted.
                const size_t at = line.find(option.name + (option.value.empty() ? "" : " " + option.value));
                if (at != std::string::npos && line.find(option.help) != std::string::npos) ++lines;
            }
            EXPECT_EQ(lines, belongs ? 1u : 0u) << option.name << " in\n" << text;
        }
    }
    EXPECT_NE(UsageText(Command::Clean).find("--format png|tif|jpg|pnm"), std::string::npos);
    // UsageText with no argument gives the general usage, which names each of the four commands.
    const std::string general = UsageText();
    for (const char* command : {"pageclean analyse", "pageclean clean", "pageclean merge", "pageclean help"})
        EXPECT_NE(general.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace pageclean

#include "Progress.h"

namespace pageclean {
namespace {

// The fourth argument behaves as elapsed seconds: rate is done divided by it and time left is the
// remaining files divided by the rate, so 12 of 24 in 4.0 s gives 3.00 files/s and 12 ÷ 3 = 4 s
// left. With nothing done only the count is shown, failures appear only when non-zero, and a
// finished batch has no time left.
TEST(PagecleanProgress, DescribesDoneRateAndTimeLeft) {
    EXPECT_EQ(Progress::Describe(0, 24, 0, 0.0), "0/24 files");
    EXPECT_EQ(Progress::Describe(12, 24, 0, 4.0), "12/24 files, 3.00 files/s, 4 s left");
    EXPECT_EQ(Progress::Describe(12, 24, 2, 4.0), "12/24 files, 2 failed, 3.00 files/s, 4 s left");
    // 1 file in 2.0 s is 0.50 files/s; the 999 remaining take 1998 s, which is 33 min 18 s and is
    // shown as 33:18.
    EXPECT_EQ(Progress::Describe(1, 1000, 0, 2.0), "1/1000 files, 0.50 files/s, 33:18 left");
    EXPECT_EQ(Progress::Describe(24, 24, 0, 8.0), "24/24 files, 3.00 files/s");
}

}  // namespace
}  // namespace pageclean
