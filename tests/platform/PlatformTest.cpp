/*
 * Checks the platform layer: the folder of the running program, conversion between UTF-8 and wide
 * text, a clock tests can replace, and opening a file by a wide name.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/FileOpen.h"
#include "platform/ProgramPath.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <filesystem>

TEST(ProgramDirectory, IsTheFolderOfThisTestProgramWithTrailingSlash) {
    const std::string dir = platform::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // The folder must hold the test program itself, built as platform_tests.
    EXPECT_TRUE(std::filesystem::exists(dir + "platform_tests"));
}

TEST(TextCodec, RoundTripsEveryPlaneWithoutLoss) {
    const std::wstring text = L"a\u00e9\u4e00\u5207\u6b63\u5e38\U0001F600/";
    const std::string utf8 = platform::WideToUtf8(text);
    EXPECT_EQ(utf8, "a\xc3\xa9\xe4\xb8\x80\xe5\x88\x87\xe6\xad\xa3\xe5\xb8\xb8\xf0\x9f\x98\x80/");
    // Converting back must give the original wide text exactly, including the character outside
    // the basic plane.
    EXPECT_EQ(platform::Utf8ToWide(utf8), text);
}

TEST(TextCodec, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"stray continuation", "a\x80z", L"a\uFFFDz"},
        {"truncated sequence", "a\xe4\xb8", L"a\uFFFD"},
        {"overlong slash", "\xc0\xaf", L"\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", L"\uFFFD"},
    };
    // Each malformed sequence becomes one U+FFFD, and the valid bytes around it are kept.
    for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToWide(c.bytes), c.expected) << c.name;
}

TEST(Clock, CanBeReplacedAndRestored) {
    platform::SetClockForTesting([] { return std::int64_t{42}; });
    EXPECT_EQ(platform::NowSeconds(), 42);
    // An empty function puts the real clock back, so later tests see the system time again.
    platform::SetClockForTesting({});
    EXPECT_GT(platform::NowSeconds(), 1600000000);
}

TEST(FileOpen, OpensWideNamesAsUtf8) {
    const auto path = std::filesystem::temp_directory_path() / "platform_\xe6\xb5\x8b\xe8\xaf\x95.txt";
    // The UTF-8 path is converted to wide text and back, so the file can only be created at that
    // name if OpenFile converts it again.
    std::FILE* f = platform::OpenFile(platform::Utf8ToWide(path.string()), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    // An empty name gives a null file handle and no crash.
    EXPECT_EQ(platform::OpenFile(L"", "rb"), nullptr);
}
