// The account service: request shape, the record's conversions and every failure path.
#include "CloudClientTest.h"
#include "ScriptedHttpServer.h"
#include "VornelYunInterface.h"
#include "platform/TextCodec.h"

namespace {

// The starting record holds non-empty values, so any member a failing call assigns shows up in
// ExpectUnchanged.
const YunAccountInfo kUntouched(L"id-0", L"Before", L"before", L"", 5, 1);

// Compares every member except the password.
void ExpectUnchanged(const YunAccountInfo& info, const char* why) {
    EXPECT_EQ(info.accountId, kUntouched.accountId) << why;
    EXPECT_EQ(info.realname, kUntouched.realname) << why;
    EXPECT_EQ(info.username, kUntouched.username) << why;
    EXPECT_EQ(info.totalCap, kUntouched.totalCap) << why;
    EXPECT_EQ(info.usedCap, kUntouched.usedCap) << why;
}

}  // namespace

class AccountServiceTest : public CloudClientTest {
protected:
    // The service gets the scripted server's URL and is then initialised from the login context,
    // whose token tok-a and computer name pc-a appear in its requests. Assigning service after
    // InitYunService would replace the initialised object.
    void SetUp() override {
        CloudClientTest::SetUp();
        os = std::make_unique<VornelYunOS>(L"http://context.test");
        os->SetAccessToken(L"tok-a", L"pc-a");
        service = VornelYunUserAccountService(server.BaseUrl());
        os->InitYunService(service);
    }

    // Holds the answers queued with Answer and records the requests that arrive.
    ScriptedHttpServer server;
    std::unique_ptr<VornelYunOS> os;
    VornelYunUserAccountService service;
};

TEST_F(AccountServiceTest, DefaultsComeFromTheSettings) {
    // Without the setting, the account server defaults to the local address. With
    // VORNELYUN_ACCOUNT_SERVER set, a new service reads its URL from it and starts with last
    // response code 200.
    EXPECT_EQ(VornelYunUserAccountService().GetServer(), L"http://127.0.0.1:8080");
    env.Set("VORNELYUN_ACCOUNT_SERVER", "http://accounts.test");
    const VornelYunUserAccountService fromSettings;
    EXPECT_EQ(fromSettings.GetServer(), L"http://accounts.test");
    EXPECT_EQ(fromSettings.GetLastResponseCode(), 200);
    // Its own server, not the login context's.
    EXPECT_EQ(service.GetServer(), server.BaseUrl());
    const YunAccountInfo empty;
    EXPECT_EQ(empty.totalCap, 0u);
    EXPECT_EQ(empty.usedCap, 0u);
    EXPECT_EQ(empty.username, L"");
}

TEST_F(AccountServiceTest, RequestsTheRecordWithTokenAndComputerName) {
    // The capacities arrive as JSON strings and are parsed into 64-bit unsigned numbers.
    server.Answer({200, std::string(R"({"accountId": "7", "realname": "Alice A", "username": "alice",
                                        "password": "", "totalCap": "1073741824", "usedCap": "4096"})")});
    YunAccountInfo info;
    ASSERT_EQ(service.GetAccountInfo(info), 0);
    EXPECT_EQ(info.accountId, L"7");
    EXPECT_EQ(info.realname, L"Alice A");
    EXPECT_EQ(info.username, L"alice");
    EXPECT_EQ(info.password, L"");
    EXPECT_EQ(info.totalCap, 1073741824u);
    EXPECT_EQ(info.usedCap, 4096u);

    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/openapi/account/userService");
    // Exactly these two service headers are sent, with the token and computer name taken from the
    // context in SetUp.
    EXPECT_EQ(ServiceHeaderLines(request),
              (std::vector<std::string>{"Authorization: Bearer tok-a", "x-openapi-computername: pc-a"}));
}

TEST_F(AccountServiceTest, OwnServicePathIsUsed) {
    // A service path given to the constructor replaces the default one and is sent after a leading
    // slash.
    VornelYunUserAccountService custom(server.BaseUrl(), L"v2/me");
    os->InitYunService(custom);
    YunAccountInfo info;
    server.Answer({200, std::string("{}")});
    EXPECT_EQ(custom.GetAccountInfo(info), 0);
    EXPECT_EQ(server.Requests().at(0).target, "/v2/me");
}

TEST_F(AccountServiceTest, RecordConversions) {
    struct Case {
        const char* name;
        std::string body;
        std::uint64_t totalCap;
        std::uint64_t usedCap;
        std::wstring username;
        std::wstring realname;
    };
    // Numbers are read past leading blanks and an optional plus sign, up to the first non-digit. A
    // negative value gives 0. Values too large clamp: the total at the unsigned 64-bit maximum,
    // but the used value at the signed one.
    const Case cases[] = {
        {"worked example", R"({"totalCap": "1073741824", "usedCap": "-5", "username": "u"})", 1073741824, 0,
         L"u", L""},
        {"digits up to the first other character", R"({"usedCap": "12abc"})", 0, 12, L"", L""},
        {"leading blanks and plus sign", R"({"totalCap": "  +99", "usedCap": " 7"})", 99, 7, L"", L""},
        {"no digits", R"({"totalCap": "abc", "usedCap": ""})", 0, 0, L"", L""},
        {"zero used", R"({"usedCap": "0"})", 0, 0, L"", L""},
        // A negative total would wrap to nearly 2^64 when read as unsigned; it means no capacity.
        {"negative total", R"({"totalCap": "-5"})", 0, 0, L"", L""},
        {"saturates", R"({"totalCap": "99999999999999999999999", "usedCap": "99999999999999999999999"})",
         18446744073709551615ull, 9223372036854775807ull, L"", L""},
        {"nulls", R"({"totalCap": null, "username": null})", 0, 0, L"", L""},
        {"UTF-8 names", "{\"realname\": \"\xe5\xbc\xa0\xe4\xb8\x89\", \"username\": \"zs\"}", 0, 0, L"zs",
         L"\u5f20\u4e09"},
    };
    for (const Case& c : cases) {
        server.Answer({200, c.body});
        // Each case starts from the filled record, so the empty results show that a key missing
        // from the body, or given as null, resets its member.
        YunAccountInfo info = kUntouched;
        ASSERT_EQ(service.GetAccountInfo(info), 0) << c.name;
        EXPECT_EQ(info.totalCap, c.totalCap) << c.name;
        EXPECT_EQ(info.usedCap, c.usedCap) << c.name;
        EXPECT_EQ(info.username, c.username) << c.name;
        EXPECT_EQ(info.realname, c.realname) << c.name;
        EXPECT_EQ(info.accountId, L"") << c.name;  // every member is assigned
    }
}

TEST_F(AccountServiceTest, BodiesThatAreNotTheRecordGive700WithoutMessage) {
    // A key with a non-string value, a top-level array, or text that is not JSON each give 700.
    const std::string bodies[] = {
        R"({"totalCap": 1073741824})",
        R"({"usedCap": 5})",
        R"({"username": 12})",
        R"({"accountId": {"id": 1}})",
        R"({"password": ["x"]})",
        R"([{"username": "u"}])",
        "not json",
    };
    for (const auto& body : bodies) {
        server.Answer({200, body});
        YunAccountInfo info = kUntouched;
        EXPECT_EQ(service.GetAccountInfo(info), 700) << body;
        ExpectUnchanged(info, body.c_str());
        EXPECT_EQ(service.GetLastResponseCode(), 200);
        // The message is one fixed UTF-8 text, compared as bytes after conversion from the wide
        // string.
        EXPECT_EQ(platform::WideToUtf8(service.GetLastErrorMsg()),
                  "\xe4\xb8\x80\xe5\x88\x87\xe6\xad\xa3\xe5\xb8\xb8");
    }
}

TEST_F(AccountServiceTest, OtherStatusIsReturnedWithTheBodyAsMessage) {
    // Any status other than 200 is returned and recorded, and the message joins the code and the
    // body as text.
    server.Answer({401, std::string("invalid or expired token")});
    YunAccountInfo info = kUntouched;
    EXPECT_EQ(service.GetAccountInfo(info), 401);
    EXPECT_EQ(service.GetLastResponseCode(), 401);
    EXPECT_FALSE(service.RequestSucceed());
    EXPECT_EQ(service.GetLastErrorMsg(), L"httpCode: 401 info: invalid or expired token");
    ExpectUnchanged(info, "401");
}

TEST_F(AccountServiceTest, AnswerWithoutBodyGives703AndKeepsTheLastCode) {
    // The preset 404 shows that an answer with no body leaves the last code unchanged, whatever
    // its status.
    service.SetReponseRetCode(404);
    for (const int status : {200, 401}) {
        server.Answer({status, std::nullopt});
        YunAccountInfo info = kUntouched;
        EXPECT_EQ(service.GetAccountInfo(info), 703) << status;
        EXPECT_EQ(service.GetLastResponseCode(), 404) << status;
        ExpectUnchanged(info, "no body");
    }
}

TEST_F(AccountServiceTest, TransportFailureGives1AndRecordsNothing) {
    // Nothing listens on this loopback port, so the connection fails. The code and message set
    // beforehand stay, and the message is still formatted from them.
    VornelYunUserAccountService offline(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    os->InitYunService(offline);
    offline.SetReponseRetCode(418);
    offline.SetErrorMsgString(L"earlier");
    YunAccountInfo info = kUntouched;
    EXPECT_EQ(offline.GetAccountInfo(info), 1);
    EXPECT_EQ(offline.GetLastResponseCode(), 418);
    EXPECT_EQ(offline.GetLastErrorMsg(), L"httpCode: 418 info: earlier");
    ExpectUnchanged(info, "transport failure");
}

// Neither setter sends a request or changes the server or code. The copy keeps the server and the
// token that InitYunService gave.
TEST_F(AccountServiceTest, SetUsernameAndSetPasswordChangeNothing) {
    EXPECT_EQ(service.SetUsername(L"bob"), 0);
    EXPECT_EQ(service.SetPassword(L"pw"), 0);
    EXPECT_EQ(service.GetServer(), server.BaseUrl());
    EXPECT_EQ(service.GetLastResponseCode(), 200);
    EXPECT_TRUE(server.Requests().empty());
    const VornelYunUserAccountService copy(service);
    EXPECT_EQ(copy.GetServer(), server.BaseUrl());
    EXPECT_EQ(copy.GetToken(), L"tok-a");
}

// Regression: an answer nested deeper than the JSON reader's stack limit made the reader throw,
// and the exception used to leave GetAccountInfo instead of the result 700.
TEST_F(AccountServiceTest, NestingBeyondTheReadersLimitGives700InsteadOfThrowing) {
    // Two answers are queued in order: 5000 nested objects, then a username holding 5000 nested
    // arrays. The loop below takes one per call.
    server.Answer({200, std::string(5000, '{') + std::string(5000, '}')});
    server.Answer({200, "{\"username\": " + std::string(5000, '[') + std::string(5000, ']') + "}"});
    for (int i = 0; i < 2; ++i) {
        YunAccountInfo info = kUntouched;
        int returned = -1;
        EXPECT_NO_THROW(returned = service.GetAccountInfo(info));
        EXPECT_EQ(returned, 700);
        ExpectUnchanged(info, "deep nesting");
        // The last code still records the 200 status, although the body is refused.
        EXPECT_EQ(service.GetLastResponseCode(), 200);
    }
}
