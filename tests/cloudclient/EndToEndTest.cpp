// The client against the real drive server: a drive made with `yundrive init`, a user added with
// `yundrive adduser`, the server started on a free loopback port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "VornelYunInterface.h"
#include "YundriveProcess.h"

namespace {

// The cheapest password hash the drive makes: the suite tests logins, not the hash's cost.
constexpr const char* kCheapHash = "--hash-iterations=1000";

namespace fs = std::filesystem;
using testsupport::YundriveProcess;

constexpr int kTokenLifetimeSeconds = 1;
// Waited after a login on a server with the short token lifetime, so the token has expired.
constexpr auto kExpiryWait = std::chrono::milliseconds(2500);

const char kUser[] = "alice";
const char kPassword[] = "correct horse battery";
const wchar_t kUserWide[] = L"alice";
const wchar_t kPasswordWide[] = L"correct horse battery";
constexpr std::uint64_t kCapacity = 5000000;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(static_cast<char>(c));  // the tests use ASCII only
    return out;
}

// The lowercase hexadecimal value after "key = " in the output of `yundrive init`; empty when
// absent.
std::string SettingValue(const std::string& output, const std::string& key) {
    const auto at = output.find(key + " = ");
    if (at == std::string::npos) return std::string();
    std::string value;
    for (auto i = at + key.size() + 3;
         i < output.size() && std::isxdigit(static_cast<unsigned char>(output[i])); ++i)
        value.push_back(output[i]);
    return value;
}

bool IsLowercaseHex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

class EndToEndTest : public ::testing::Test {
protected:
    // One drive and one server for the suite: the client reads its settings (the drive's key)
    // once per process.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/yun_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        drive = folder / "drive";
        log = folder / "yundrive.log";

        const auto init = YundriveProcess::Run({"init", drive.string()});
        ASSERT_EQ(init.exitCode, 0) << init.out << init.err;
        const std::string modulus = SettingValue(init.out, "account_rsa_modulus");
        const std::string exponent = SettingValue(init.out, "account_rsa_exponent");
        ASSERT_EQ(modulus.size(), 256u) << init.out;
        ASSERT_TRUE(IsLowercaseHex(modulus)) << init.out;
        ASSERT_TRUE(IsLowercaseHex(exponent)) << init.out;
        ::setenv("VORNELYUN_SETTINGS", (folder / "absent.conf").c_str(), 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_MODULUS", modulus.c_str(), 1);
        // A sanitizer build on a loaded machine may take seconds for one login; the shipped 5 s
        // limit is for a person at a dialog, not for this suite.
        ::setenv("VORNELYUN_LOGIN_TIMEOUT", "300", 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_EXPONENT", exponent.c_str(), 1);

        const auto add = YundriveProcess::Run({"adduser", drive.string(), kUser, kCheapHash, "--realname",
                                               "Alice Example", "--capacity", std::to_string(kCapacity)},
                                              std::string(kPassword) + "\n");
        ASSERT_EQ(add.exitCode, 0) << add.out << add.err;

        server = std::make_unique<YundriveProcess>(drive.string(), log.string());
    }

    static void TearDownTestSuite() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static fs::path folder;
    static fs::path drive;
    static fs::path log;
    static std::unique_ptr<YundriveProcess> server;
};

fs::path EndToEndTest::folder;
fs::path EndToEndTest::drive;
fs::path EndToEndTest::log;
std::unique_ptr<YundriveProcess> EndToEndTest::server;

TEST_F(EndToEndTest, LoginTokenCheckAndAccountRecord) {
    VornelYunOS os(server->BaseUrl());
    ASSERT_EQ(os.Login(kUserWide, kPasswordWide, L"e2e-pc"), 0);
    // 32 random bytes, hex-encoded
    EXPECT_EQ(os.GetToken().size(), 64u);
    EXPECT_TRUE(IsLowercaseHex(Narrow(os.GetToken()))) << Narrow(os.GetToken());
    EXPECT_EQ(os.GetComputerName_yun(), L"e2e-pc");

    EXPECT_TRUE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 200);

    VornelYunUserAccountService account(server->BaseUrl());
    ASSERT_TRUE(os.InitYunService(account));
    YunAccountInfo info;
    ASSERT_EQ(account.GetAccountInfo(info), 0) << Narrow(account.GetLastErrorMsg());
    EXPECT_EQ(info.username, kUserWide);
    EXPECT_EQ(info.realname, L"Alice Example");
    EXPECT_EQ(info.password, L"");
    EXPECT_FALSE(info.accountId.empty());
    EXPECT_EQ(info.totalCap, kCapacity);
    EXPECT_EQ(info.usedCap, 0u);
    EXPECT_EQ(account.GetLastResponseCode(), 200);
}

// A password past one RSA piece (117 bytes) travels as two blocks; the drive's own private key
// must turn the library's two blocks back into the whole password.
TEST_F(EndToEndTest, PasswordOfTwoBlocksIsDecryptedByTheDrive) {
    // 112 ASCII bytes and 密码 (6 bytes of UTF-8): 118 bytes
    const std::string password = std::string(112, 'p') + "\xe5\xaf\x86\xe7\xa0\x81";
    const std::wstring passwordWide = std::wstring(112, L'p') + L"\u5bc6\u7801";
    ASSERT_EQ(password.size(), 118u);
    const auto add = YundriveProcess::Run({"adduser", drive.string(), "bob", kCheapHash}, password + "\n");
    ASSERT_EQ(add.exitCode, 0) << add.out << add.err;

    VornelYunOS os(server->BaseUrl());
    EXPECT_EQ(os.Login(L"bob", passwordWide, L"pc"), 0);
    EXPECT_TRUE(os.ConnectToServer());
    // The same text without its last character (one block) is not the password.
    VornelYunOS prefix(server->BaseUrl());
    EXPECT_EQ(prefix.Login(L"bob", std::wstring(112, L'p') + L"\u5bc6", L"pc"), 401);
}

TEST_F(EndToEndTest, WrongPasswordOrUnknownUserGetsTheServersStatusAndNoToken) {
    VornelYunOS os(server->BaseUrl());
    EXPECT_EQ(os.Login(kUserWide, L"not the password", L"pc"), 401);
    EXPECT_EQ(os.GetToken(), L"");
    EXPECT_EQ(os.Login(L"mallory", kPasswordWide, L"pc"), 401);
    EXPECT_EQ(os.GetToken(), L"");
    EXPECT_EQ(os.GetComputerName_yun(), L"");
}

TEST_F(EndToEndTest, UnknownTokenIsRefused) {
    VornelYunOS os(server->BaseUrl());
    os.SetAccessToken(std::wstring(64, L'a'), L"pc");
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 401);

    VornelYunUserAccountService account(server->BaseUrl());
    os.InitYunService(account);
    YunAccountInfo info;
    EXPECT_EQ(account.GetAccountInfo(info), 401);
    EXPECT_EQ(account.GetLastResponseCode(), 401);
    EXPECT_EQ(Narrow(account.GetLastErrorMsg()).rfind("httpCode: 401 info: ", 0), 0u);
    EXPECT_EQ(info.username, L"");

    os.SetAccessToken(L"", L"pc");  // no token at all
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 401);
}

TEST_F(EndToEndTest, ExpiredTokenIsRefused) {
    // A second server on the same drive whose tokens live one second.
    YundriveProcess shortLived(drive.string(), log.string(),
                               {"--token-lifetime", std::to_string(kTokenLifetimeSeconds)});
    VornelYunOS os(shortLived.BaseUrl());
    ASSERT_EQ(os.Login(kUserWide, kPasswordWide, L"pc"), 0);
    std::this_thread::sleep_for(kExpiryWait);

    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 401);
    VornelYunUserAccountService account(shortLived.BaseUrl());
    os.InitYunService(account);
    YunAccountInfo info;
    EXPECT_EQ(account.GetAccountInfo(info), 401);
}

TEST_F(EndToEndTest, ServerStoresNeitherPasswordNorTokenInTheClear) {
    VornelYunOS os(server->BaseUrl());
    ASSERT_EQ(os.Login(kUserWide, kPasswordWide, L"pc"), 0);
    ASSERT_TRUE(os.ConnectToServer());
    const std::string token = Narrow(os.GetToken());
    ASSERT_FALSE(token.empty());

    // Every file of the drive (the database with its write-ahead log) and the request log.
    std::vector<fs::path> files{log};
    for (const auto& entry : fs::recursive_directory_iterator(drive))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        const std::string bytes = ReadFile(file);
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << file << " holds the password";
        EXPECT_EQ(bytes.find(token), std::string::npos) << file << " holds the token";
    }
}

TEST_F(EndToEndTest, StoppedServerIsATransportFailure) {
    YundriveProcess temporary(drive.string(), log.string());
    VornelYunOS os(temporary.BaseUrl());
    ASSERT_EQ(os.Login(kUserWide, kPasswordWide, L"pc"), 0);
    ASSERT_TRUE(os.ConnectToServer());
    temporary.Stop();
    EXPECT_EQ(os.Login(kUserWide, kPasswordWide, L"pc"), 1);
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 200);
}
