// The built `yundrive` program as its users meet it: init, adduser and serve, spoken to over HTTP
// on 127.0.0.1 with the client's own password encryption.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClientCrypter.h"
#include "TempFolder.h"
#include "YundriveProcess.h"

namespace yundrive {
namespace {

using test::ClientCrypter;
using test::TempFolder;
using testsupport::YundriveProcess;

// True when text is exactly `digits` lowercase hexadecimal digits.
bool IsLowerHex(const std::string& text, size_t digits) {
    // Uppercase digits or any other length fail: "AB12" with digits 4 gives false.
    return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

constexpr char kLoginPath[] = "/openapi/accountService/getTokenByUser";
constexpr char kUserPath[] = "/openapi/account/userService";
// The Chinese characters make alice's password multi-byte UTF-8, while bob's stays plain ASCII.
constexpr char kAlicePassword[] = "Alice's pass phrase 密码";
constexpr char kBobPassword[] = "bob-pw";
constexpr int64_t kAliceCapacity = 5368709120;  // 5 GiB
/// Client-side limits for one exchange; generous because logins do deliberate hashing work.
constexpr time_t kConnectSeconds = 10;
constexpr time_t kReadSeconds = 60;
/// Longest wait for a one-second token to be refused.
constexpr std::chrono::seconds kExpiryWait{20};

// Only connect and read limits are set; each call gets its own client.
std::unique_ptr<httplib::Client> ClientFor(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(kConnectSeconds);
    client->set_read_timeout(kReadSeconds);
    return client;
}

// Each search restarts one byte after the previous hit, so overlapping matches count: Count("aaa",
// "aa") is 2. The tests use it to count newlines.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

/// A drive made once for the suite with `yundrive init` and two accounts, served by one server.
class YundriveServeTest : public ::testing::Test {
protected:
    // Runs once for all YundriveServeTest tests. The folder, server and key settings are statics,
    // so every test talks to one server and one database. Users added by one test, such as erin
    // and frank, stay for the tests after it.
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        const auto init = YundriveProcess::Run({"init", Data()});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        ClientCrypter::ParseSettings(init.out, modulus_, exponent_);
        // 256 hex digits make a 128-byte modulus, the block size that the password tests below cut
        // at.
        ASSERT_EQ(modulus_.size(), 256u);
        // alice's password arrives on stdin ending in a newline. bob's comes through
        // --password-stdin with no newline. Both must log in later.
        const auto alice = YundriveProcess::Run({"adduser", Data(), "alice", "--realname", "Alice 王",
                                                 "--capacity", std::to_string(kAliceCapacity)},
                                                std::string(kAlicePassword) + "\n");
        ASSERT_EQ(alice.exitCode, 0) << alice.err;
        const auto bob = YundriveProcess::Run({"adduser", Data(), "bob", "--password-stdin"}, kBobPassword);
        ASSERT_EQ(bob.exitCode, 0) << bob.err;
        server_ = new YundriveProcess(Data(), *folder_ / "serve.log");
    }

    // Stop returns the exit status, and a clean stop must give 0. server_ stays null if
    // SetUpTestSuite failed before starting it.
    static void TearDownTestSuite() {
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0);
        }
        delete server_;
        server_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }

    static std::string Data() { return *folder_ / "data"; }
    static std::string Log() { return test::ReadFileBytes(*folder_ / "serve.log"); }

    // The log written after `before`, once it holds at least `lines` lines or 5 s have passed.
    // The server writes a request's line before its answer; the bounded wait keeps the test
    // sound should that order ever change.
    static std::string LogLinesAfter(const std::string& before, int lines) {
        // substr(before.size()) requires `before` to be an earlier read of this same log, which
        // only grows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            std::string added = Log().substr(before.size());
            if (Count(added, "\n") >= lines || std::chrono::steady_clock::now() > deadline) return added;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Sends the password header exactly as given, so tests can send forged or malformed values;
    // LoginWith encrypts it first.
    static httplib::Result Login(int port, const std::string& user, const std::string& passwordHeader) {
        return ClientFor(port)->Get(kLoginPath, {{"userName", user}, {"password", passwordHeader}});
    }

    static httplib::Result LoginWith(int port, const std::string& user, const std::string& password) {
        return Login(port, user, ClientCrypter(modulus_, exponent_).EncryptPassword(password));
    }

    // An empty authorization leaves the header out entirely instead of sending an empty one.
    static httplib::Result UserRecord(int port, const std::string& authorization) {
        httplib::Headers headers = {{"x-openapi-computername", "test-pc"}};
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        return ClientFor(port)->Get(kUserPath, headers);
    }

    // Gives an empty string for any failed login, so callers assert that the token is non-empty
    // before using it.
    static std::string TokenFor(int port, const std::string& user, const std::string& password) {
        const auto answer = LoginWith(port, user, password);
        if (!answer || answer->status != 200) return {};
        return answer->body;
    }

    static TempFolder* folder_;
    static YundriveProcess* server_;
    static std::string modulus_;
    static std::string exponent_;
};
// The statics stay null or empty until SetUpTestSuite fills them.
TempFolder* YundriveServeTest::folder_ = nullptr;
YundriveProcess* YundriveServeTest::server_ = nullptr;
std::string YundriveServeTest::modulus_;
std::string YundriveServeTest::exponent_;

TEST(YundriveInitTest, PrintsExactlyTheTwoSettingsLinesAndRefusesASecondInit) {
    TempFolder folder;
    const std::string data = folder / "drive";
    const auto first = YundriveProcess::Run({"init", data});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The whole output must be exactly these two lines: 22 bytes of prefix, 256 hex digits and the
    // 31-byte exponent line, 309 bytes in all.
    const std::string modulusPrefix = "account_rsa_modulus = ";
    const std::string exponentLine = "\naccount_rsa_exponent = 010001\n";
    ASSERT_EQ(first.out.size(), modulusPrefix.size() + 256 + exponentLine.size()) << first.out;
    EXPECT_EQ(first.out.substr(0, modulusPrefix.size()), modulusPrefix);
    EXPECT_TRUE(IsLowerHex(first.out.substr(modulusPrefix.size(), 256), 256)) << first.out;
    EXPECT_EQ(first.out.substr(modulusPrefix.size() + 256), exponentLine);

    struct stat info {};
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits. The folder must be owner-only (0700), and
    // the key and database owner read/write (0600).
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((data + "/account_key.pem").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((data + "/yundrive.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The key is read before the second init, so the byte comparison afterwards shows that the
    // refused init left it untouched.
    const std::string key = test::ReadFileBytes(data + "/account_key.pem");
    const auto second = YundriveProcess::Run({"init", data});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(Contains(second.err, "already holds a drive")) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(test::ReadFileBytes(data + "/account_key.pem"), key);

    // A folder that exists but is empty is fine; each drive gets its own key.
    const std::string empty = folder / "empty";
    // The folder has mode 0755 and is passed with a trailing slash, and init must accept both.
    // Different output means the new drive got a new key.
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    const auto third = YundriveProcess::Run({"init", empty + "/"});
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_NE(third.out, first.out);
}

TEST(YundriveUsageTest, BadCommandLinesAndMissingDrivesFailWithAMessage) {
    TempFolder folder;
    test::WriteFileBytes(folder / "not-a-drive.db", "x");
    ASSERT_EQ(mkdir((folder / "fake").c_str(), 0700), 0);
    // "fake" holds a yundrive.db of 4096 'x' bytes: a file with the right name that is not a
    // database.
    test::WriteFileBytes(folder / "fake/yundrive.db", std::string(4096, 'x'));
    // Exit code 2 marks a malformed command line. Exit code 1 marks a well-formed command that
    // found a missing or wrong folder or file.
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"serve"}, 2, "needs the data folder"},
        {{"serve", folder / "data", "--listen", "localhost"}, 2, "HOST:PORT"},
        {{"serve", folder / "missing", "--listen", "127.0.0.1:0"}, 1, "no data folder"},
        {{"serve", folder.Path(), "--listen", "127.0.0.1:0"}, 1, "holds no drive"},
        {{"serve", folder / "fake", "--listen", "127.0.0.1:0"}, 1, "not a yundrive database"},
        {{"adduser", folder / "missing", "alice"}, 1, "no data folder"},
        {{"init", folder / "not-a-drive.db"}, 1, "is not a folder"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& word : c.arguments) joined += " " + word;
        SCOPED_TRACE(joined);
        // Every run gets "pw\n" on stdin, so no case fails only for lack of a password. stdout
        // must stay empty on each failure.
        const auto run = YundriveProcess::Run(c.arguments, "pw\n");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // --help exits 0 and writes its usage to stdout, unlike the failures above.
    const auto help = YundriveProcess::Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "yundrive adduser DIR USER"));
}

TEST(YundriveAddUserTest, RefusesDuplicatesBadNamesAndMissingPasswords) {
    TempFolder folder;
    const std::string data = folder / "data";
    ASSERT_EQ(YundriveProcess::Run({"init", data}).exitCode, 0);
    // carol is added first, so the first case meets an existing name.
    EXPECT_EQ(YundriveProcess::Run({"adduser", data, "carol"}, "pw\n").exitCode, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"adduser", data, "carol"}, "other\n", 1, "already exists"},
        {{"adduser", data, "dave"}, "", 1, "no password"},
        {{"adduser", data, "dave"}, "\n", 1, "password is empty"},
        {{"adduser", data, "bad\tname"}, "pw\n", 2, "control character"},
        {{"adduser", data, " padded"}, "pw\n", 2, "blank"},
        {{"adduser", data, std::string(65, 'u')}, "pw\n", 2, "longer than 64"},
        {{"adduser", data, "dave", "--realname", "a\nb"}, "pw\n", 2, "control character"},
    };
    for (const auto& c : cases) {
        // arguments[2] is the user name each case tries.
        SCOPED_TRACE(c.arguments[2]);
        const auto run = YundriveProcess::Run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

TEST_F(YundriveServeTest, AnnouncesItsLoopbackPort) {
    EXPECT_GT(server_->Port(), 0);
    EXPECT_EQ(server_->ListeningLine(), "listening on 127.0.0.1:" + std::to_string(server_->Port()));
}

TEST_F(YundriveServeTest, LoginGivesATokenForTheRightPasswordOnly) {
    const auto good = LoginWith(server_->Port(), "alice", kAlicePassword);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    // The token is 64 lowercase hex digits in a plain-text body. The second login below must get a
    // different token.
    EXPECT_TRUE(IsLowerHex(good->body, 64)) << good->body;
    EXPECT_TRUE(Contains(good->get_header_value("Content-Type"), "text/plain"));

    const auto again = LoginWith(server_->Port(), "alice", kAlicePassword);
    ASSERT_TRUE(again);
    EXPECT_NE(again->body, good->body);

    // "Alice's pass phrase" is kAlicePassword without its last word, so a prefix of the right
    // password is refused.
    const auto wrong = LoginWith(server_->Port(), "alice", "Alice's pass phrase");
    const auto unknown = LoginWith(server_->Port(), "mallory", kAlicePassword);
    const auto otherUsersPassword = LoginWith(server_->Port(), "alice", kBobPassword);
    for (const auto* refused : {&wrong, &unknown, &otherUsersPassword}) {
        ASSERT_TRUE(*refused);
        EXPECT_EQ((*refused)->status, 401);
    }
    // No user enumeration: an unknown user gets the same answer as a wrong password.
    EXPECT_EQ(wrong->body, unknown->body);
    EXPECT_FALSE(wrong->body.empty());
}

TEST_F(YundriveServeTest, LongAndNonAsciiPasswordsTravelInSeveralBlocks) {
    const std::string longPassword = std::string(150, 'x') + "末尾";  // 156 bytes: two blocks
    ASSERT_EQ(YundriveProcess::Run({"adduser", Data(), "erin"}, longPassword + "\n").exitCode, 0);
    const std::string header = ClientCrypter(modulus_, exponent_).EncryptPassword(longPassword);
    // 344 characters is the base64 of 256 bytes, two 128-byte blocks: 256 / 3 rounded up is 86
    // groups of 4.
    EXPECT_EQ(header.size(), 344u);
    const auto answer = Login(server_->Port(), "erin", header);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Only the first block: a prefix of the password is not the password.
    const std::string firstBlock =
        ClientCrypter(modulus_, exponent_).EncryptBlocks(longPassword).substr(0, 128);
    const auto prefix = Login(server_->Port(), "erin", ClientCrypter::Base64(firstBlock));
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->status, 401);
}

TEST_F(YundriveServeTest, MalformedPasswordHeadersAre400AndUndecryptableOnesLookLikeAWrongPassword) {
    const ClientCrypter client(modulus_, exponent_);
    // 100 bytes of this block is not a whole block, which makes the "part of a block" case a 400.
    const std::string block = client.EncryptBlocks(kAlicePassword);
    struct Case {
        const char* name;
        std::string header;
        int status;
    } cases[] = {
        {"not base64", "this is not base64!", 400},
        {"plain password", kAlicePassword, 400},
        {"empty", "", 400},
        {"part of a block", ClientCrypter::Base64(block.substr(0, 100)), 400},
        {"too many blocks", ClientCrypter::Base64(std::string(17 * 128, '\x01')), 400},
        // Whole blocks that do not decrypt: same answer as a wrong password, so that the answer
        // says nothing about the padding of a forged block.
        {"zero block", ClientCrypter::Base64(std::string(128, '\0')), 401},
        {"block from another key",
         [] {
             // Makes a second drive with its own key and encrypts the right password under it.
             // This runs once, when the case table is built.
             TempFolder other;
             const auto init = YundriveProcess::Run({"init", other / "d"});
             std::string modulus, exponent;
             ClientCrypter::ParseSettings(init.out, modulus, exponent);
             return ClientCrypter(modulus, exponent).EncryptPassword(kAlicePassword);
         }(),
         401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Login(server_->Port(), "alice", c.header);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
    }
    // A login without the password header, or without the userName header, is a malformed request
    // (400), not a failed one.
    const auto noPassword = ClientFor(server_->Port())->Get(kLoginPath, {{"userName", "alice"}});
    ASSERT_TRUE(noPassword);
    EXPECT_EQ(noPassword->status, 400);
    const auto noUser =
        ClientFor(server_->Port())->Get(kLoginPath, {{"password", client.EncryptPassword(kAlicePassword)}});
    ASSERT_TRUE(noUser);
    EXPECT_EQ(noUser->status, 400);
}

TEST_F(YundriveServeTest, UserServiceAnswersTheTokensAccountRecord) {
    const std::string token = TokenFor(server_->Port(), "alice", kAlicePassword);
    ASSERT_FALSE(token.empty());
    const auto answer = UserRecord(server_->Port(), "Bearer " + token);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_TRUE(Contains(answer->get_header_value("Content-Type"), "application/json"));

    Json::Value record;
    std::istringstream body(answer->body);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), body, &record, nullptr)) << answer->body;
    // All six fields must be present and must be JSON strings.
    for (const char* key : {"accountId", "realname", "username", "password", "totalCap", "usedCap"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(record.isMember(key));
        EXPECT_TRUE(record[key].isString());  // JSON texts, the capacities included
    }
    EXPECT_FALSE(record["accountId"].asString().empty());
    EXPECT_EQ(record["username"].asString(), "alice");
    EXPECT_EQ(record["realname"].asString(), "Alice 王");
    // The password field is present but always sent empty.
    EXPECT_EQ(record["password"].asString(), "");
    EXPECT_EQ(record["totalCap"].asString(), std::to_string(kAliceCapacity));
    EXPECT_EQ(record["usedCap"].asString(), "0");

    const std::string bobToken = TokenFor(server_->Port(), "bob", kBobPassword);
    const auto bob = UserRecord(server_->Port(), "Bearer " + bobToken);
    ASSERT_TRUE(bob);
    EXPECT_TRUE(Contains(bob->body, "\"username\":\"bob\""));
    // bob was added without --capacity, so this is the capacity the server reports for him,
    // 1073741824 bytes. The body is matched as compact JSON, with no spaces after the colons.
    EXPECT_TRUE(Contains(bob->body, "\"totalCap\":\"1073741824\""));
}

TEST_F(YundriveServeTest, MissingWrongOrMalformedTokensAre401) {
    const std::string token = TokenFor(server_->Port(), "alice", kAlicePassword);
    ASSERT_FALSE(token.empty());
    std::string altered = token;
    // Switching the last character between '0' and '1' changes exactly one hex digit and keeps the
    // token well-formed.
    altered.back() = altered.back() == '0' ? '1' : '0';
    // Covers a missing header, a scheme with no token, a wrong token of the right shape, a wrong
    // scheme, a token with no scheme and a token one digit short.
    const std::string cases[] = {
        "",
        "Bearer",
        "Bearer " + altered,
        "Bearer " + std::string(64, '0'),
        "Basic " + token,
        token,
        "Bearer " + token.substr(0, 63),
    };
    for (const auto& authorization : cases) {
        SCOPED_TRACE(authorization);
        const auto answer = UserRecord(server_->Port(), authorization);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        EXPECT_FALSE(answer->body.empty());
    }
}

TEST_F(YundriveServeTest, ConcurrentLoginsAndRecordReadsAllSucceed) {
    // Even-numbered threads use alice and odd-numbered ones bob, 3 rounds each, so 18 successes
    // are expected. A round that fails any step is simply not counted.
    constexpr int kThreads = 6;
    constexpr int kRoundsPerThread = 3;
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const bool isAlice = t % 2 == 0;
            for (int round = 0; round < kRoundsPerThread; ++round) {
                const std::string token = TokenFor(server_->Port(), isAlice ? "alice" : "bob",
                                                   isAlice ? kAlicePassword : kBobPassword);
                if (token.empty()) continue;
                const auto answer = UserRecord(server_->Port(), "Bearer " + token);
                if (answer && answer->status == 200 &&
                    Contains(answer->body, isAlice ? "\"username\":\"alice\"" : "\"username\":\"bob\"")) {
                    ++successes;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(successes.load(), kThreads * kRoundsPerThread);
}

TEST_F(YundriveServeTest, UserAddedWhileServingCanLogIn) {
    // adduser writes to the database while the server runs, and the new user must log in without a
    // restart.
    const auto add = YundriveProcess::Run({"adduser", Data(), "frank"}, "frank-pw\n");
    ASSERT_EQ(add.exitCode, 0) << add.err;
    const auto answer = LoginWith(server_->Port(), "frank", "frank-pw");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(YundriveServeTest, NeitherDatabaseNorLogHoldsPasswordsOrTokens) {
    const std::string before = Log();
    const std::string header = ClientCrypter(modulus_, exponent_).EncryptPassword(kAlicePassword);
    const auto login = Login(server_->Port(), "alice", header);
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200);
    const std::string token = login->body;
    const auto record = UserRecord(server_->Port(), "Bearer " + token);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, 200);
    const auto wrong = LoginWith(server_->Port(), "alice", "guess");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);

    std::string stored;
    // The -wal and -shm companions are read too, since with SQLite's write-ahead log recent writes
    // can sit outside the main file.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        stored += test::ReadFileBytes(Data() + "/yundrive.db" + suffix);
    }
    ASSERT_FALSE(stored.empty());
    for (const std::string& secret :
         {std::string(kAlicePassword), std::string(kBobPassword), token, header}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(Contains(stored, secret));
    }

    // The three requests above should give three log lines. The failed login logs its user as "-".
    const std::string lines = LogLinesAfter(before, 3);
    const std::string log = Log();
    EXPECT_EQ(Count(lines, "\n"), 3) << lines;
    EXPECT_TRUE(Contains(lines, "GET /openapi/accountService/getTokenByUser 200 user=alice"));
    EXPECT_TRUE(Contains(lines, "GET /openapi/account/userService 200 user=alice"));
    EXPECT_TRUE(Contains(lines, "GET /openapi/accountService/getTokenByUser 401 user=-"));
    // 16-character prefixes are checked too, so a log that kept only the start of a secret also
    // fails.
    for (const std::string& secret : {std::string(kAlicePassword), std::string("guess"), token, header,
                                      header.substr(0, 16), token.substr(0, 16)}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(Contains(log, secret));
    }
}

TEST_F(YundriveServeTest, TokenIsRefusedOnceItsLifetimeIsOver) {
    // A second server on the same data, with its own log and tokens that live one second.
    YundriveProcess shortLived(Data(), *folder_ / "short.log", {"--token-lifetime", "1"});
    const std::string token = TokenFor(shortLived.Port(), "bob", kBobPassword);
    ASSERT_FALSE(token.empty());
    // The token lives one second; wait (bounded) until it is refused.
    const auto deadline = std::chrono::steady_clock::now() + kExpiryWait;
    // Polls every 200 ms and stops at the first 401. status stays 0 only if the loop never ran.
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto answer = UserRecord(shortLived.Port(), "Bearer " + token);
        ASSERT_TRUE(answer);
        status = answer->status;
        if (status == 401) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(status, 401);
    // The suite's server, with the default lifetime, shares the database and refuses it too.
    const auto elsewhere = UserRecord(server_->Port(), "Bearer " + token);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 401);
    EXPECT_EQ(shortLived.Stop(), 0);
}

// A kill during uploads left partial files and contents without an item, removed only by a
// start six hours later or more. Alone on its drive, a starting server removes them all, and
// says so; while another server uses the drive it leaves young ones alone (they may be that
// server's uploads in progress).
TEST(YundriveStartTest, LeftoversOfAStoppedServerAreRemovedAtEveryStart) {
    TempFolder folder;
    const std::string data = folder / "data";
    ASSERT_EQ(YundriveProcess::Run({"init", data}).exitCode, 0);
    // The stored leftover sits in a folder named after the first two characters of its file name,
    // "ab".
    const std::string partial = data + "/files/incoming/0123456789abcdef.part";
    const std::string unstored = data + "/files/ab/ab0123456789abcdef0123456789abcd";
    {
        // other is running while second starts, so second sees the drive in use. It must keep the
        // young leftovers and log why.
        YundriveProcess other(data, folder / "other.log");
        std::filesystem::create_directories(data + "/files/ab");
        test::WriteFileBytes(partial, "half an upload");
        test::WriteFileBytes(unstored, "content nobody recorded");
        YundriveProcess second(data, folder / "second.log");
        EXPECT_TRUE(std::filesystem::exists(partial));
        EXPECT_TRUE(std::filesystem::exists(unstored));
        EXPECT_TRUE(Contains(test::ReadFileBytes(folder / "second.log"), "another server uses the drive"));
    }
    // Both earlier servers stop at the end of the block. third starts alone, so it removes both
    // leftovers and logs one of each.
    YundriveProcess third(data, folder / "third.log");
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_FALSE(std::filesystem::exists(unstored));
    EXPECT_TRUE(Contains(test::ReadFileBytes(folder / "third.log"),
                         "removed leftovers at start: 1 partial uploads, 1 stored files without an item"));
    EXPECT_EQ(third.Stop(), 0);
}

TEST(YundriveStopTest, SigintAndSigtermStopTheServerCleanly) {
    TempFolder folder;
    const std::string data = folder / "data";
    ASSERT_EQ(YundriveProcess::Run({"init", data}).exitCode, 0);
    {
        // Stop is called with no signal here. The log must still record "stopped".
        YundriveProcess server(data, folder / "a.log");
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_TRUE(Contains(test::ReadFileBytes(folder / "a.log"), "stopped"));
    }
    {
        YundriveProcess server(data, folder / "b.log");
        // A request first, so the worker threads exist when the signal comes.
        const auto answer = ClientFor(server.Port())->Get(kUserPath);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        // SIGINT, as from Ctrl-C.
        EXPECT_EQ(server.Stop(SIGINT), 0);
        EXPECT_TRUE(Contains(test::ReadFileBytes(folder / "b.log"), "stopped"));
    }
}

}  // namespace
}  // namespace yundrive
