// The settings file and its environment overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "internal/CYunSettings.h"
#include "platform/ProgramPath.h"

using vornelyun::CYunSettings;

namespace {

// Builds the lookup Parse takes. The map is captured by value, so the returned pointers stay valid
// as long as the lookup object; a missing name gives nullptr, as getenv does.
CYunSettings::EnvironmentLookup FakeEnvironment(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
}

}  // namespace

TEST(CYunSettings, DefaultsWithoutFileOrEnvironment) {
    // Empty file text and no variables: every field comes from the built-in defaults.
    const CYunSettings s = CYunSettings::Parse("", FakeEnvironment({}));
    EXPECT_EQ(s.storageServer, L"http://127.0.0.1:8080");
    EXPECT_EQ(s.accountServer, L"http://127.0.0.1:8080");
    EXPECT_EQ(s.rsaModulusHex, "");
    EXPECT_EQ(s.rsaExponentHex, "");
    EXPECT_EQ(s.caBundle, "");
    EXPECT_EQ(s.connectTimeoutSeconds, 30);
    EXPECT_EQ(s.lowSpeedTimeSeconds, 60);
}

TEST(CYunSettings, FileLinesAreTrimmedCommentsAndUnknownKeysIgnored) {
    // Covers leading and trailing spaces, a CR before the newline, blank and comment lines
    // (indented ones too), an unknown key and a line without '='; each bad line is skipped without
    // disturbing the others.
    const std::string file =
        "# comment\n"
        "\n"
        "  storage_server =  http://files.test:9000  \r\n"
        "account_server=http://accounts.test\n"
        "account_rsa_modulus = ABCDEF\n"
        "account_rsa_exponent = 010001\n"
        "ca_bundle = /etc/ca.pem\n"
        "connect_timeout = 7\n"
        "low_speed_time = 9\n"
        "   # storage_server = http://commented.out\n"
        "colour = blue\n"
        "a line without equals sign\n";
    const CYunSettings s = CYunSettings::Parse(file, FakeEnvironment({}));
    // The surrounding spaces and the trailing CR are gone from the value.
    EXPECT_EQ(s.storageServer, L"http://files.test:9000");
    EXPECT_EQ(s.accountServer, L"http://accounts.test");
    EXPECT_EQ(s.rsaModulusHex, "ABCDEF");
    EXPECT_EQ(s.rsaExponentHex, "010001");
    EXPECT_EQ(s.caBundle, "/etc/ca.pem");
    EXPECT_EQ(s.connectTimeoutSeconds, 7);
    EXPECT_EQ(s.lowSpeedTimeSeconds, 9);
}

// A file saved with a UTF-8 byte-order mark used to lose its first key.
TEST(CYunSettings, ByteOrderMarkDoesNotHideTheFirstKey) {
    const CYunSettings s =
        CYunSettings::Parse("\xEF\xBB\xBFstorage_server = http://files.test\n", FakeEnvironment({}));
    EXPECT_EQ(s.storageServer, L"http://files.test");
}

TEST(CYunSettings, EnvironmentWinsOverTheFile) {
    const std::string file = "storage_server = http://file.test\nconnect_timeout = 7\n";
    // Each key has a VORNELYUN_ variable, and the file's storage_server and connect_timeout lose
    // to theirs.
    const CYunSettings s =
        CYunSettings::Parse(file, FakeEnvironment({{"VORNELYUN_STORAGE_SERVER", "http://env.test"},
                                                   {"VORNELYUN_ACCOUNT_SERVER", "http://env-accounts.test"},
                                                   {"VORNELYUN_ACCOUNT_RSA_MODULUS", "c0ffee"},
                                                   {"VORNELYUN_ACCOUNT_RSA_EXPONENT", "03"},
                                                   {"VORNELYUN_CA_BUNDLE", "/env/ca.pem"},
                                                   {"VORNELYUN_CONNECT_TIMEOUT", "3"},
                                                   {"VORNELYUN_LOW_SPEED_TIME", "4"}}));
    EXPECT_EQ(s.storageServer, L"http://env.test");
    EXPECT_EQ(s.accountServer, L"http://env-accounts.test");
    EXPECT_EQ(s.rsaModulusHex, "c0ffee");
    EXPECT_EQ(s.rsaExponentHex, "03");
    EXPECT_EQ(s.caBundle, "/env/ca.pem");
    EXPECT_EQ(s.connectTimeoutSeconds, 3);
    EXPECT_EQ(s.lowSpeedTimeSeconds, 4);
}

TEST(CYunSettings, TimeLimitsMustBeWholeSecondsAboveZero) {
    // 0 would mean "no limit" to libcurl: no setting may leave an exchange waiting forever.
    for (const char* value : {"0", "-5", "abc", "10s", "1.5", ""}) {
        const CYunSettings s = CYunSettings::Parse(
            std::string("connect_timeout = ") + value + "\nlow_speed_time = " + value + "\n",
            FakeEnvironment({}));
        EXPECT_EQ(s.connectTimeoutSeconds, 30) << value;
        EXPECT_EQ(s.lowSpeedTimeSeconds, 60) << value;
    }
}

TEST(CYunSettings, FileIsBesideTheProgramUnlessNamedByTheEnvironment) {
    // Without VORNELYUN_SETTINGS the file is looked up in the program's directory;
    // ProgramDirectory must end in a separator, since the name is joined to it without one.
    EXPECT_EQ(CYunSettings::FilePath(FakeEnvironment({})),
              platform::ProgramDirectory() + "VornelYunInterface.conf");
    EXPECT_EQ(CYunSettings::FilePath(FakeEnvironment({{"VORNELYUN_SETTINGS", "/etc/yun.conf"}})),
              "/etc/yun.conf");
}

TEST(CYunSettings, SampleFileBesideTheTestsHasLocalServersAndNoKey) {
    // Reads the real sample file from the test programs' directory, so this test depends on the
    // build step that copies it there.
    std::ifstream file(platform::ProgramDirectory() + "VornelYunInterface.conf");
    ASSERT_TRUE(file) << "the build copies the sample settings next to the programs";
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const CYunSettings s = CYunSettings::Parse(text, FakeEnvironment({}));
    EXPECT_EQ(s.storageServer, L"http://127.0.0.1:8080");
    EXPECT_EQ(s.accountServer, L"http://127.0.0.1:8080");
    EXPECT_EQ(s.rsaModulusHex, "");
    EXPECT_EQ(s.connectTimeoutSeconds, 30);
    EXPECT_EQ(s.lowSpeedTimeSeconds, 60);
    // The sample leaves total_timeout and max_answer_size at their defaults, 120 seconds and 64
    // MiB.
    EXPECT_EQ(s.totalTimeoutSeconds, 120);
    EXPECT_EQ(s.maxAnswerBytes, 64u * 1024 * 1024);
}

// Regression: libcurl refuses a connect timeout above INT_MAX milliseconds, and such a setting used
// to be passed on, so every exchange of the process failed before it started.
TEST(CYunSettings, ConnectTimeoutBeyondLibcurlsRangeIsReducedToItsLongest) {
    const CYunSettings s =
        CYunSettings::Parse("connect_timeout = 3000000\nlow_speed_time = 3000000\n", FakeEnvironment({}));
    // 2147483 is the largest whole number of seconds whose milliseconds fit in INT_MAX: 2147483 ×
    // 1000 = 2147483000 ≤ 2147483647, while 2147484 × 1000 does not fit.
    EXPECT_EQ(s.connectTimeoutSeconds, 2147483);
    EXPECT_EQ(s.lowSpeedTimeSeconds, 3000000);  // libcurl takes any length here
    // The limit itself passes unchanged.
    EXPECT_EQ(CYunSettings::Parse("connect_timeout = 2147483\n", FakeEnvironment({})).connectTimeoutSeconds,
              2147483);
}

TEST(CYunSettings, TotalTimeoutAndAnswerBoundHaveDefaultsAndAcceptOnlyPositiveWholeNumbers) {
    const CYunSettings defaults = CYunSettings::Parse("", FakeEnvironment({}));
    EXPECT_EQ(defaults.totalTimeoutSeconds, 120);
    EXPECT_EQ(defaults.maxAnswerBytes, 64u * 1024 * 1024);

    // The environment's 45 wins over the file's 30 for total_timeout, while max_answer_size comes
    // from the file because no variable sets it.
    const CYunSettings set = CYunSettings::Parse("total_timeout = 30\nmax_answer_size = 1048576\n",
                                                 FakeEnvironment({{"VORNELYUN_TOTAL_TIMEOUT", "45"}}));
    EXPECT_EQ(set.totalTimeoutSeconds, 45);
    EXPECT_EQ(set.maxAnswerBytes, 1048576u);

    // The same rejected forms as for the time limits, with a size suffix "10k" in place of "10s".
    for (const char* value : {"0", "-5", "abc", "10k", "1.5", ""}) {
        const CYunSettings s = CYunSettings::Parse(
            std::string("total_timeout = ") + value + "\nmax_answer_size = " + value + "\n",
            FakeEnvironment({}));
        EXPECT_EQ(s.totalTimeoutSeconds, 120) << value;
        EXPECT_EQ(s.maxAnswerBytes, 64u * 1024 * 1024) << value;
    }
    // total_timeout is capped at the same 2147483 seconds as connect_timeout.
    EXPECT_EQ(CYunSettings::Parse("total_timeout = 3000000\n", FakeEnvironment({})).totalTimeoutSeconds,
              2147483);
}
