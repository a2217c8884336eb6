// The login context: login and its password encryption, the token check, stored members.
#include "CloudClientTest.h"
#include "ScriptedHttpServer.h"
#include "VornelYunInterface.h"
#include "internal/CYunSettings.h"
#include "internal/Crypter.h"
#include "platform/TextCodec.h"

using vornelyun::Crypter;

// Fixture for the login-context tests: each test gets its own scripted server, while the account
// key is shared by the whole suite.
class VornelYunOSTest : public CloudClientTest {
protected:
    // The base SetUp runs first, then the suite key becomes the account key, so a Crypter or
    // VornelYunOS built from the current settings encrypts to it and key.Decrypt can read what the
    // client sent.
    void SetUp() override {
        CloudClientTest::SetUp();
        UseAccountKey(key);
    }

    // The request recorded last by the double.
    ScriptedHttpServer::Request LastRequest() const {
        const auto requests = server.Requests();
        // With no request recorded this returns a default Request instead of calling back() on an
        // empty vector, which would be undefined behavior.
        return requests.empty() ? ScriptedHttpServer::Request() : requests.back();
    }

    static TestRsaKey key;  // one key for the suite: generation takes a moment
    ScriptedHttpServer server;
};

// The out-of-class definition builds the shared key once, at static initialization, before any
// test runs.
TestRsaKey VornelYunOSTest::key;

// A context built with a server holds only that server: token and computer name are empty and the
// HTTP code is 0 until an exchange or SetAccessToken sets them.
TEST_F(VornelYunOSTest, NewContextHoldsTheServerAndNothingElse) {
    VornelYunOS os(L"http://example.test:81");
    EXPECT_EQ(os.GetServer(), L"http://example.test:81");
    EXPECT_EQ(os.GetToken(), L"");
    EXPECT_EQ(os.GetComputerName_yun(), L"");
    EXPECT_EQ(os.GetHttpCode(), 0);
}

// The same default construction gives the fallback address before the Set and the new one after
// it, so the settings are read again for each new context.
TEST_F(VornelYunOSTest, DefaultServerComesFromTheSettings) {
    EXPECT_EQ(VornelYunOS().GetServer(), L"http://127.0.0.1:8080");
    env.Set("VORNELYUN_STORAGE_SERVER", "http://storage.test:9000");
    EXPECT_EQ(VornelYunOS().GetServer(), L"http://storage.test:9000");
}

// The scripted 200 body becomes the token verbatim, and the computer name passed to Login is
// stored alongside it.
TEST_F(VornelYunOSTest, LoginSendsUserAndEncryptedPasswordAndKeepsTheToken) {
    server.Answer({200, std::string("tok-123")});
    VornelYunOS os(server.BaseUrl());
    EXPECT_EQ(os.Login(L"alice", L"s3cret", L"pc-7"), 0);
    EXPECT_EQ(os.GetToken(), L"tok-123");
    EXPECT_EQ(os.GetComputerName_yun(), L"pc-7");

    const auto request = LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/openapi/accountService/getTokenByUser");
    // Only the headers the client sets are collected, in the order they were sent, so headers
    // libcurl adds itself do not affect the comparison.
    std::vector<std::string> ours;
    for (const auto& name : request.HeaderNames())
        if (name == "userName" || name == "password" || name == "Authorization" ||
            name == "x-openapi-computername")
            ours.push_back(name);
    // The computer name is not part of the login exchange.
    EXPECT_EQ(ours, (std::vector<std::string>{"userName", "password"}));
    EXPECT_EQ(request.Header("userName"), "alice");
    // The password header carries the encrypted form, so it is checked by decrypting with the
    // suite key rather than by comparing text.
    EXPECT_EQ(key.Decrypt(request.Header("password")), "s3cret");
}

// Each 128-byte block carries at most 117 bytes of the UTF-8 password, and the Base64 of n blocks
// is ceil(128n/3)*4 characters: 1 block gives 172, 2 give 344, 3 give 512. So 117 characters fit
// one block, 118 need two, 234 fit two and 235 need three.
TEST_F(VornelYunOSTest, PasswordTravelsIn117BytePiecesOf128ByteBlocks) {
    struct Case {
        std::wstring password;
        std::size_t base64Length;
    };
    // The mixed-script password is 9 bytes in UTF-8 (3+3+1+2), so it fits one block, as the
    // 172-character expectation shows.
    const Case cases[] = {
        {std::wstring(1, L'p'), 172},   {std::wstring(117, L'p'), 172},
        {std::wstring(118, L'p'), 344},                                  // two blocks: 256 bytes
        {std::wstring(234, L'p'), 344}, {std::wstring(235, L'p'), 512},  // three blocks: 384 bytes
        {L"\u5bc6\u7801-\u00e9", 172},                                   // 密码-é, UTF-8 on the wire
    };
    for (const Case& c : cases) {
        server.Answer({200, std::string("t")});
        VornelYunOS os(server.BaseUrl());
        ASSERT_EQ(os.Login(L"u", c.password, L"pc"), 0);
        const std::string sent = LastRequest().Header("password");
        EXPECT_EQ(sent.size(), c.base64Length) << c.password.size() << " characters";
        // The request layer refuses header values containing CR or LF, so the Base64 must arrive
        // as one unbroken line.
        EXPECT_EQ(sent.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(key.Decrypt(sent), platform::WideToUtf8(c.password));
    }
}

// Two encryptions of the same password differ yet decrypt alike, so each call draws new random
// padding. An empty password returns true and yields an empty string, replacing whatever the
// output held.
TEST_F(VornelYunOSTest, EncryptionPadsWithFreshRandomOctets) {
    const vornelyun::CYunSettings settings = vornelyun::CYunSettings::Current();
    const Crypter crypter(settings.rsaModulusHex, settings.rsaExponentHex);
    std::string first, second;
    ASSERT_TRUE(crypter.EncryptPassword(L"same", first));
    ASSERT_TRUE(crypter.EncryptPassword(L"same", second));
    EXPECT_NE(first, second);
    EXPECT_EQ(key.Decrypt(first), key.Decrypt(second));
    std::string empty = "untouched";
    ASSERT_TRUE(crypter.EncryptPassword(L"", empty));
    EXPECT_EQ(empty, "");
}

// Each malformed key makes HasKey false and makes Login return 1, and the final check of the
// request list shows that no case reached the server. The 1024-bit suite modulus is 256 hex
// digits. The "not hexadecimal" case keeps that length with one bad digit. 128 digits give 512
// bits and the doubled string gives 2048 bits, and both lengths are refused.
TEST_F(VornelYunOSTest, UnusableAccountKeysAreRefusedBeforeAnyExchange) {
    struct Case {
        const char* name;
        std::string modulus;
        std::string exponent;
    };
    const Case cases[] = {
        {"no key", "", ""},
        {"no exponent", key.ModulusHex(), ""},
        {"not hexadecimal", key.ModulusHex().substr(0, 255) + "g", "010001"},
        {"signed", "-" + key.ModulusHex(), "010001"},
        {"prefixed", "0x" + key.ModulusHex(), "010001"},
        {"512-bit modulus", key.ModulusHex().substr(0, 128), "010001"},
        {"2048-bit modulus", key.ModulusHex() + key.ModulusHex(), "010001"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Crypter(c.modulus, c.exponent).HasKey()) << c.name;
        // The environment values are set before the context is built, so its login uses the broken
        // key.
        env.Set("VORNELYUN_ACCOUNT_RSA_MODULUS", c.modulus);
        env.Set("VORNELYUN_ACCOUNT_RSA_EXPONENT", c.exponent);
        VornelYunOS os(server.BaseUrl());
        EXPECT_EQ(os.Login(L"alice", L"pw", L"pc"), 1) << c.name;
    }
    EXPECT_TRUE(server.Requests().empty());
    // The suite key itself passes, so the refusals above come from the altered inputs and not from
    // the key.
    EXPECT_TRUE(Crypter(key.ModulusHex(), key.ExponentHex()).HasKey());
}

// A non-200 status becomes Login's result unchanged, with or without a body, and a 200 without a
// body yields 703 instead of a token. In every case neither token nor computer name is stored.
TEST_F(VornelYunOSTest, LoginFailuresKeepTokenAndComputerName) {
    struct Case {
        const char* name;
        ScriptedHttpServer::Response response;
        int expected;
    };
    const Case cases[] = {
        {"401 is returned as it came", {401, std::string("wrong password")}, 401},
        {"401 without body is still 401", {401, std::nullopt}, 401},
        {"500", {500, std::string("oops")}, 500},
        {"200 without body", {200, std::nullopt}, 703},
    };
    for (const Case& c : cases) {
        server.Answer(c.response);
        VornelYunOS os(server.BaseUrl());
        EXPECT_EQ(os.Login(L"alice", L"pw", L"pc"), c.expected) << c.name;
        EXPECT_EQ(os.GetToken(), L"") << c.name;
        EXPECT_EQ(os.GetComputerName_yun(), L"") << c.name;
    }
    // A failed login also keeps values set earlier: the old token and computer name survive a 401,
    // and the new computer name passed with it is dropped.
    VornelYunOS os(server.BaseUrl());
    os.SetAccessToken(L"old", L"old-pc");
    server.Answer({401, std::string("no")});
    EXPECT_EQ(os.Login(L"alice", L"pw", L"new-pc"), 401);
    EXPECT_EQ(os.GetToken(), L"old");
    EXPECT_EQ(os.GetComputerName_yun(), L"old-pc");
}

// With nothing listening on the port there is no status, so the transport failure is reported as
// 1, the same value as a refused key.
TEST_F(VornelYunOSTest, LoginTransportFailureReturns1) {
    VornelYunOS os(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    EXPECT_EQ(os.Login(L"alice", L"pw", L"pc"), 1);
    EXPECT_EQ(os.GetToken(), L"");
}

TEST_F(VornelYunOSTest, LoginGivesUpAfterItsFiveSecondLimit) {
    // The low-speed limit would end the exchange later (60 s); the login's own limit ends it.
    server.Answer({200, std::string("late"), 0, true});
    VornelYunOS os(server.BaseUrl());
    // Running out of the login's limit is a transport failure, so the result is 1 and no token is
    // stored.
    EXPECT_EQ(os.Login(L"alice", L"pw", L"pc"), 1);
    EXPECT_EQ(os.GetToken(), L"");
}

// The two answers are served in order. The first check sees 200 and returns true. The second sees
// 401, returns false and overwrites the stored code. The bearer token and computer name go out in
// that order.
TEST_F(VornelYunOSTest, ConnectToServerSendsTheTokenAndComputerNameAndKeepsTheStatus) {
    server.Answer({200, std::string("{}")});
    server.Answer({401, std::string("expired")});
    VornelYunOS os(server.BaseUrl());
    os.SetAccessToken(L"tok-9", L"pc-9");
    EXPECT_TRUE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 200);

    const auto request = LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/openapi/account/userService");
    EXPECT_EQ(ServiceHeaderLines(request),
              (std::vector<std::string>{"Authorization: Bearer tok-9", "x-openapi-computername: pc-9"}));

    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 401);
}

// Regression: a token check that could not be made used to report success.
TEST_F(VornelYunOSTest, ConnectToServerTransportFailureIsFalseAndKeepsHttpCode) {
    // A check that reaches no server returns false and leaves the code from the last completed
    // exchange: 403 survives the stopped server, and a context that never exchanged keeps 0.
    server.Answer({403, std::string("no")});
    VornelYunOS os(server.BaseUrl());
    os.SetAccessToken(L"t", L"pc");
    EXPECT_FALSE(os.ConnectToServer());
    ASSERT_EQ(os.GetHttpCode(), 403);

    server.Stop();  // the port now refuses connections
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 403);

    VornelYunOS offline(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    offline.SetAccessToken(L"t", L"pc");
    EXPECT_FALSE(offline.ConnectToServer());
    EXPECT_EQ(offline.GetHttpCode(), 0);
}

// Regression: a file:// server setting completed with status 0, and the token check of such a
// "server" must not pass.
TEST_F(VornelYunOSTest, NonHttpServerIsATransportFailure) {
    // The file scheme fails before any HTTP status exists, so the check is false and the code
    // stays 0.
    VornelYunOS os(L"file:///etc");
    os.SetAccessToken(L"t", L"pc");
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 0);
}

// A CR or LF in any value that would become a header stops the call before anything is sent. Login
// returns 1 without storing, ConnectToServer returns false without touching the code, and a
// service bound to the context returns 1 from GetAccountInfo. The empty request list at the end
// covers all of these.
TEST_F(VornelYunOSTest, LineBreaksInHeaderTextsAreRefusedWithoutAnyRequest) {
    const std::wstring hostile = L"x\r\nX-Injected: 1";
    VornelYunOS os(server.BaseUrl());
    EXPECT_EQ(os.Login(hostile, L"pw", L"pc"), 1);
    EXPECT_EQ(os.Login(L"alice", L"pw", hostile), 1);
    EXPECT_EQ(os.GetToken(), L"");
    EXPECT_EQ(os.GetComputerName_yun(), L"");

    os.SetAccessToken(L"tok\nX-Injected: 1", L"pc");
    EXPECT_FALSE(os.ConnectToServer());
    os.SetAccessToken(L"tok", L"pc\rX-Injected: 1");
    EXPECT_FALSE(os.ConnectToServer());
    EXPECT_EQ(os.GetHttpCode(), 0);

    VornelYunUserAccountService account(server.BaseUrl());
    os.InitYunService(account);
    YunAccountInfo info;
    EXPECT_EQ(account.GetAccountInfo(info), 1);
    os.SetAccessToken(L"tok\r\n", L"pc");
    EXPECT_EQ(account.GetAccountInfo(info), 1);
    EXPECT_EQ(account.GetLastResponseCode(), 200);
    EXPECT_TRUE(server.Requests().empty());
}

// SetAccessToken takes both strings as given, non-ASCII text included, and makes no request.
TEST_F(VornelYunOSTest, SetAccessTokenStoresAsGivenWithoutExchange) {
    VornelYunOS os(server.BaseUrl());
    os.SetAccessToken(L"given token", L"\u8ba1\u7b97\u673a");
    EXPECT_EQ(os.GetToken(), L"given token");
    EXPECT_EQ(os.GetComputerName_yun(), L"\u8ba1\u7b97\u673a");
    EXPECT_TRUE(server.Requests().empty());
}

// Copy construction and assignment both carry the server, token, computer name and the 404 stored
// by the last check; assignment replaces the other context's server.
TEST_F(VornelYunOSTest, CopiesCarryEveryMember) {
    server.Answer({404, std::string("x")});
    VornelYunOS os(server.BaseUrl());
    os.SetAccessToken(L"tok", L"pc");
    os.ConnectToServer();
    const VornelYunOS copy(os);
    VornelYunOS assigned(L"http://other");
    assigned = os;
    for (const VornelYunOS* c : {&copy, static_cast<const VornelYunOS*>(&assigned)}) {
        EXPECT_EQ(c->GetServer(), server.BaseUrl());
        EXPECT_EQ(c->GetToken(), L"tok");
        EXPECT_EQ(c->GetComputerName_yun(), L"pc");
        EXPECT_EQ(c->GetHttpCode(), 404);
    }
}

// InitYunService binds the service to the context rather than copying its values: a token set
// after binding is visible, and a copy of the bound service reads the same context. An unbound
// service returns an empty token.
TEST_F(VornelYunOSTest, BoundServicesReadTheContextAtEachRequest) {
    VornelYunOS os(server.BaseUrl());
    CVornelYunService service;
    EXPECT_EQ(service.GetToken(), L"");  // unbound: nothing to read, no crash
    EXPECT_TRUE(os.InitYunService(service));
    os.SetAccessToken(L"later", L"pc-2");
    EXPECT_EQ(service.GetServer(), server.BaseUrl());
    EXPECT_EQ(service.GetToken(), L"later");
    EXPECT_EQ(service.GetComputerName_yun(), L"pc-2");
    const CVornelYunService copy(service);
    os.SetAccessToken(L"again", L"pc-3");
    EXPECT_EQ(copy.GetToken(), L"again");
}
