// The `yundrive` program against peers that guess passwords or forge header values.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "ClientCrypter.h"
#include "RawConnection.h"
#include "TempFolder.h"
#include "YundriveProcess.h"

namespace yundrive {
namespace {

using test::ClientCrypter;
using test::RawConnection;
using test::TempFolder;
using testsupport::YundriveProcess;

constexpr char kLoginPath[] = "/openapi/accountService/getTokenByUser";
constexpr char kPassword[] = "correct horse";

/// A drive with the account alice, served by its own process (login counts live in the process).
class YundriveHostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto init = YundriveProcess::Run({"init", folder_ / "data"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        std::string modulus, exponent;
        ClientCrypter::ParseSettings(init.out, modulus, exponent);
        crypter_ = std::make_unique<ClientCrypter>(modulus, exponent);
        ASSERT_EQ(YundriveProcess::Run({"adduser", folder_ / "data", "alice"}, std::string(kPassword) + "\n")
                      .exitCode,
                  0);
        server_ = std::make_unique<YundriveProcess>(folder_ / "data", folder_ / "serve.log");
    }

    httplib::Result Login(const std::string& user, const std::string& password) {
        httplib::Client client("127.0.0.1", server_->Port());
        client.set_read_timeout(60);
        return client.Get(kLoginPath,
                          {{"userName", user}, {"password", crypter_->EncryptPassword(password)}});
    }

    TempFolder folder_;
    std::unique_ptr<ClientCrypter> crypter_;
    std::unique_ptr<YundriveProcess> server_;
};

// "userName: alice\0x" used to log in as alice: the value was cut at the zero byte.
TEST_F(YundriveHostilePeerTest, AZeroByteInTheUserNameIsRefused) {
    RawConnection connection(server_->Port());
    connection.Send(std::string("GET ") + kLoginPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                    std::string("userName: alice\0x\r\n", 19) +
                    "password: " + crypter_->EncryptPassword(kPassword) + "\r\n\r\n");
    const std::string answer = connection.ReadAnswer(std::chrono::seconds(30));
    EXPECT_EQ(RawConnection::StatusOf(answer), 400) << answer;
}

// Guesses were answered as fast as the hashing allowed (158 a second against one account).
TEST_F(YundriveHostilePeerTest, RepeatedWrongPasswordsAreAnswered429UntilTheWaitIsOver) {
    for (int i = 0; i < 5; ++i) {
        const auto answer = Login("alice", "guess " + std::to_string(i));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
    }
    const auto refused = Login("alice", kPassword);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    // Bounded: the wait after five failures is one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto accepted = Login("alice", kPassword);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
}

}  // namespace
}  // namespace yundrive
