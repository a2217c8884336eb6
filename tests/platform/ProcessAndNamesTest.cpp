/*
 * Tests the path helpers and the starting of programs. FileLogicName, FileBaseName and
 * FileExtendName are checked on table cases with both '/' and '\' separators. SplitCommandLine
 * must split text into words as a shell does, handling quotes and backslashes, without expanding
 * anything, and must report unclosed quotes. StartProgram is tested by running a small shell
 * script that writes out the arguments it received. The test then checks that text a shell would
 * run arrives as plain words.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/FileNames.h"
#include "platform/ProcessStart.h"

namespace platform {
namespace {

TEST(FileNames, PiecesOfAPath) {
    const struct {
        const char* path;
        const char* logic;
        const char* base;
        const char* extension;
    } cases[] = {
        {"/tmp/app(V 2.1.0.5).dmp", "app(V 2.1.0.5).dmp", "app(V 2.1.0.5)", "dmp"},
        {"C:\\crash\\host.dmp", "host.dmp", "host", "dmp"},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {"/home/u/.profile", ".profile", ".profile", ""},
        {"/tmp/folder/", "", "", ""},
        {"noext", "noext", "noext", ""},
    };
    // The logic name is whatever follows the last '/' or '\'. The base name drops only the last
    // extension. A name that starts with a dot has no extension, and a path that ends in a
    // separator gives three empty strings.
    for (const auto& c : cases) {
        EXPECT_EQ(FileLogicName(c.path), c.logic) << c.path;
        EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(FileExtendName(c.path), c.extension) << c.path;
    }
}

TEST(ProcessStart, SplitsLikeAShellWithoutExpanding) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  --open   a.tif ", {"--open", "a.tif"}},
        {"--open 'a b.tif' \"c d\"", {"--open", "a b.tif", "c d"}},
        {"say\\ hi \"q\\\"uote\" '$HOME'", {"say hi", "q\"uote", "$HOME"}},
        {"a\"b c\"d", {"ab cd"}},
        {"''", {""}},
        {"x; rm -rf / $(id)", {"x;", "rm", "-rf", "/", "$(id)"}},
    };
    for (const auto& c : cases) {
        // words starts non-empty, so each case shows that a successful split replaces the list
        // rather than appending to it.
        std::vector<std::string> words = {"untouched"};
        ASSERT_TRUE(SplitCommandLine(c.line, words)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    std::vector<std::string> words = {"kept"};
    // An unclosed single or double quote makes the split fail. The check below shows that a failed
    // split leaves the caller's list as it was.
    EXPECT_FALSE(SplitCommandLine("--open 'a b", words));
    EXPECT_FALSE(SplitCommandLine("\"open", words));
    EXPECT_EQ(words, std::vector<std::string>{"kept"});
}

TEST(ProcessStart, StartsTheProgramWithItsArgumentsAndNoShell) {
    const auto folder = std::filesystem::temp_directory_path() / ("start-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto script = folder / "host.sh";
    const auto out = folder / "args.txt";
    // The script writes to a .part file and then renames it, so args.txt appears complete at once
    // and the polling loop never reads half of it.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                          << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string error;
    // The argument line holds $(...), which a shell would run. The expected text shows it arriving
    // as two literal words.
    ASSERT_TRUE(StartProgram(script.string(), "--open 'a b.tif' $(touch pwned)", error)) << error;
    // The output may appear only after StartProgram returns, so the test polls for up to 100 × 50
    // ms = 5 s.
    for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "--open\na b.tif\n$(touch\npwned)\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

    // A program that does not exist must fail and leave a message in error.
    EXPECT_FALSE(StartProgram((folder / "missing").string(), "", error));
    EXPECT_FALSE(error.empty());
    // An argument line with an unclosed quote must also fail.
    EXPECT_FALSE(StartProgram(script.string(), "'open", error));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
