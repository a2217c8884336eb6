// The request layer: buffer growth, request shape, proxy, time limits, refused header values.
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <curlpp/Easy.hpp>
#include <curlpp/Options.hpp>
#include <sstream>

#include "CloudClientTest.h"
#include "ScriptedHttpServer.h"
#include "StalledListener.h"
#include "TestTlsServer.h"
#include "VornelYunInterface.h"
#include "internal/CYunBuffer.h"
#include "platform/TextCodec.h"

using vornelyun::CYunBuffer;
using vornelyun::CYunExchange;
using vornelyun::CYunRequest;

// Each row is one append plus the length and capacity expected after it, traced with the formula
// below. Appending 1 at length 2047 needs 2049 bytes, so max(2048 + 2048, 2 × 2048) = 4096.
// Appending 4000 at 2048 reaches 6048, so max(4096 + 2048, 8192) = 8192. Appending 400 at 16048
// reaches 16448, so max(16384 + 2048, 32768) = 32768.
TEST(CYunBuffer, GrowsInStepsOf2048AtLeastDoublingAndKeepsASpareZeroByte) {
    struct Step {
        std::size_t append;
        std::size_t length;
        std::size_t capacity;
    };
    // capacity = max((length + incoming) rounded down to a multiple of 2048, plus 2048; twice
    // the old capacity)
    const Step steps[] = {
        {0, 0, 2048},        // even an empty append makes the buffer present
        {2047, 2047, 2048},  // fits with the spare byte
        {1, 2048, 4096},     // 2048 bytes need 2049
        {4000, 6048, 8192},  // doubling gives more than the step
        {10000, 16048, 16384}, {400, 16448, 32768},
    };
    CYunBuffer buffer;
    EXPECT_TRUE(buffer.IsAbsent());
    std::string expected;
    for (const Step& s : steps) {
        // The fill character changes with the length, so a misplaced copy of earlier bytes would
        // show in the final Bytes comparison.
        const std::string piece(s.append, static_cast<char>('a' + s.length % 26));
        buffer.Append(piece.data(), piece.size());
        expected += piece;
        EXPECT_FALSE(buffer.IsAbsent());
        EXPECT_EQ(buffer.Length(), s.length);
        EXPECT_EQ(buffer.Capacity(), s.capacity) << "after appending " << s.append;
        // The byte after the data stays zero at every step, so Data can be read as a C string.
        EXPECT_EQ(buffer.Data()[buffer.Length()], '\0');
    }
    EXPECT_EQ(buffer.Bytes(), expected);
    // Reset returns the buffer to the absent state, not merely to length zero.
    buffer.Reset();
    EXPECT_TRUE(buffer.IsAbsent());
}

// With nothing held, doubling gives 0, so 5000 bytes size the buffer alone: 4096 rounded down plus
// 2048 gives 6144.
TEST(CYunBuffer, FirstLargeAppendSizesFromTheIncomingLength) {
    CYunBuffer buffer;
    const std::string data(5000, 'x');
    buffer.Append(data.data(), data.size());
    EXPECT_EQ(buffer.Capacity(), 6144u);
    EXPECT_EQ(buffer.Bytes(), data);
}

// Regression: the buffer grew by 2048 bytes at a time, so a body arriving in 16 KiB chunks was
// copied whole again for every chunk (a 32 MB answer took minutes). Counting the reallocations
// shows the growth without timing anything.
TEST(CYunBuffer, ThirtyTwoMegabytesInSmallChunksReallocateOnlyLogarithmicallyOften) {
    // By the formula, 2048 chunks of 16 KiB change the capacity 12 times, at chunks 1, 2, 3, 5, 9,
    // 18, 36, 72, 144, 288, 576 and 1152. The capacity ends at 37,748,736 bytes while 33,554,432
    // are held.
    const std::string chunk(16 * 1024, 'b');
    CYunBuffer buffer;
    int reallocations = 0;
    std::size_t capacity = 0;
    for (int i = 0; i < 2048; ++i) {
        buffer.Append(chunk.data(), chunk.size());
        // Each change of capacity counts as one reallocation.
        if (buffer.Capacity() != capacity) ++reallocations;
        capacity = buffer.Capacity();
    }
    EXPECT_EQ(buffer.Length(), 32u * 1024 * 1024);
    EXPECT_LE(reallocations, 16);  // 2048 in fixed steps of 2048 bytes
    // Doubling may overshoot, but the final capacity must stay below twice the length plus two
    // steps.
    EXPECT_LT(buffer.Capacity(), 2 * buffer.Length() + 2 * 2048);
}

class YunRequestTest : public CloudClientTest {
protected:
    ScriptedHttpServer server;
};

// Headers go out in the order AddHeader was called, and UseGet makes the method GET.
TEST_F(YunRequestTest, SendsHeaderLinesInTheGivenOrderWithTheMethodAndPath) {
    CYunRequest request(Url(server.BaseUrl(), L"openapi/storage/x"));
    request.AddHeader(L"x-openapi-type", L"folder");
    request.AddHeader(L"Authorization", L"Bearer t0k");
    request.AddHeader(L"x-openapi-computername", L"pc-1");
    request.UseGet();
    const CYunExchange exchange = request.Perform();
    ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
    EXPECT_EQ(exchange.status, 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/openapi/storage/x");
    EXPECT_EQ(ServiceHeaderLines(requests[0]),
              (std::vector<std::string>{"x-openapi-type: folder", "Authorization: Bearer t0k",
                                        "x-openapi-computername: pc-1"}));
}

TEST_F(YunRequestTest, CustomMethodsAreSentAsGiven) {
    // Each literal becomes a std::string so that it compares directly with the recorded method.
    for (const std::string method : {"PUT", "DELETE"}) {
        CYunRequest request(Url(server.BaseUrl(), L"p"));
        request.UseCustomMethod(method);
        EXPECT_FALSE(request.Perform().TransportFailed());
        EXPECT_EQ(server.Requests().back().method, method);
    }
}

TEST_F(YunRequestTest, EveryExchangeOpensItsOwnConnection) {
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(CYunRequest(Url(server.BaseUrl(), L"p")).Perform().TransportFailed());
    // The double closes each connection after one answer; three answers mean three connections.
    EXPECT_EQ(server.Requests().size(), 3u);
}

// An answer without a body leaves the body absent rather than present and empty, so callers can
// tell the two apart. A one-byte body makes it present.
TEST_F(YunRequestTest, AnswerWithoutBodyLeavesTheBodyAbsent) {
    server.Answer({200, std::nullopt});
    server.Answer({200, std::string("x")});
    const CYunExchange without = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    const CYunExchange with = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_EQ(without.status, 200);
    EXPECT_TRUE(without.body.IsAbsent());
    EXPECT_FALSE(with.body.IsAbsent());
    EXPECT_EQ(with.body.Bytes(), "x");
}

// 3000 repetitions of a 6-byte sequence make 18000 bytes, enough to span several growth steps, and
// BodyText decodes them as UTF-8 into 6000 characters. The capacity exceeds the size because of
// the spare zero byte.
TEST_F(YunRequestTest, LargeBodyArrivesWholeAndDecodesFromUtf8) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "\xe4\xb8\x80\xe5\x88\x87";  // 一切, 18000 bytes
    server.Answer({200, body});
    const CYunExchange exchange = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_EQ(exchange.body.Bytes(), body);
    EXPECT_GT(exchange.body.Capacity(), body.size());
    const std::wstring text = exchange.BodyText();
    ASSERT_EQ(text.size(), 6000u);
    EXPECT_EQ(text.substr(0, 2), L"\u4e00\u5207");
}

// An HTTP error is a completed exchange: the status and body are kept and TransportFailed stays
// false, leaving the caller to judge the status.
TEST_F(YunRequestTest, HttpErrorStatusIsNotATransportFailure) {
    server.Answer({500, std::string("boom")});
    const CYunExchange exchange = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_FALSE(exchange.TransportFailed());
    EXPECT_EQ(exchange.status, 500);
    EXPECT_EQ(exchange.body.Bytes(), "boom");
}

// refused is false here because it marks a request stopped over its own header values, while this
// one failed at connect. Status stays 0 since no answer arrived.
TEST_F(YunRequestTest, RefusedConnectionIsATransportFailureWithLibcurlsText) {
    const CYunExchange exchange =
        CYunRequest(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/p").Perform();
    EXPECT_TRUE(exchange.TransportFailed());
    EXPECT_FALSE(exchange.refused);
    EXPECT_EQ(exchange.curlCode, CURLE_COULDNT_CONNECT);
    EXPECT_FALSE(exchange.errorText.empty());
    EXPECT_EQ(exchange.status, 0);
}

// A file:// server used to "complete" with status 0, which the operations read as success.
TEST_F(YunRequestTest, SchemesOtherThanHttpFailAsTransportErrors) {
    // The file, ftp and dict schemes all end with CURLE_UNSUPPORTED_PROTOCOL and status 0, so none
    // can be read as a completed exchange.
    const std::wstring urls[] = {L"file:///etc/hostname", L"ftp://127.0.0.1:1/p", L"dict://127.0.0.1:1/p"};
    for (const auto& url : urls) {
        const CYunExchange exchange = CYunRequest(url).Perform();
        EXPECT_TRUE(exchange.TransportFailed()) << std::string(url.begin(), url.end());
        EXPECT_EQ(exchange.curlCode, CURLE_UNSUPPORTED_PROTOCOL);
        EXPECT_EQ(exchange.status, 0);
    }
}

TEST_F(YunRequestTest, HeaderValuesWithLineBreaksAreRefusedBeforeAnyExchange) {
    // The last value is built with an explicit length so its NUL character stays in the string; a
    // NUL is refused like CR and LF.
    const std::wstring values[] = {L"a\r\nX-Injected: 1", L"a\nb", L"a\rb", std::wstring(L"a\0b", 3)};
    for (const auto& value : values) {
        CYunRequest request(Url(server.BaseUrl(), L"p"));
        request.AddHeader(L"Authorization", L"Bearer ok");
        request.AddHeader(L"x-openapi-computername", value);
        const CYunExchange exchange = request.Perform();
        // Such a request is marked refused and also counts as a transport failure with
        // CURLE_BAD_FUNCTION_ARGUMENT. The empty request list after the loop shows none was sent,
        // even though the other header was valid.
        EXPECT_TRUE(exchange.refused);
        EXPECT_TRUE(exchange.TransportFailed());
        EXPECT_EQ(exchange.curlCode, CURLE_BAD_FUNCTION_ARGUMENT);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(YunRequestTest, ProxyWithEmptyCredentialsStillCarriesTheRequest) {
    // The double acts as the proxy: a request through a proxy names the full URL as its target.
    ScriptedHttpServer proxy;
    // The proxy setting affects every later request, so it is turned off right after Perform,
    // before any ASSERT could return early and leave it on for other tests.
    EnableVornelYunNetworkProxy(L"127.0.0.1:" + std::to_wstring(proxy.Port()), L"");
    const CYunExchange exchange = CYunRequest(L"http://yun.example/openapi/account/userService").Perform();
    DisableVornelYunNetworkProxy();
    ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://yun.example/openapi/account/userService");
    // The empty credentials were set: libcurl answers them with Basic authentication of ":".
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic Og==");
    // The direct server saw nothing, so the request went only through the proxy.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(YunRequestTest, ProxyCredentialsAreSentAsGivenAndDisablingGoesDirect) {
    ScriptedHttpServer proxy;
    // Disabling the setting sends the next request straight to the server, which then receives a
    // path-only target.
    EnableVornelYunNetworkProxy(L"127.0.0.1:" + std::to_wstring(proxy.Port()), L"user:pa55");
    EXPECT_FALSE(CYunRequest(Url(server.BaseUrl(), L"via")).Perform().TransportFailed());
    DisableVornelYunNetworkProxy();
    EXPECT_FALSE(CYunRequest(Url(server.BaseUrl(), L"direct")).Perform().TransportFailed());

    const auto proxied = proxy.Requests();
    ASSERT_EQ(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].target, platform::WideToUtf8(server.BaseUrl()) + "/via");
    EXPECT_EQ(proxied[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYTU1");  // user:pa55
    const auto direct = server.Requests();
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].target, "/direct");
}

TEST_F(YunRequestTest, LowSpeedLimitEndsAnExchangeThatNeverAnswers) {
    // A one-second low-speed limit ends the held answer with CURLE_OPERATION_TIMEDOUT. The one
    // recorded request shows the connection and request were made before the limit struck.
    env.Set("VORNELYUN_LOW_SPEED_TIME", "1");
    server.Answer({200, std::string("late"), 0, true});
    const CYunExchange exchange = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_TRUE(exchange.TransportFailed());
    EXPECT_EQ(exchange.curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(YunRequestTest, ConnectTimeoutEndsAConnectThatNeverCompletes) {
    // A one-second connect timeout ends a connection that StalledListener never completes, with
    // the same CURLE_OPERATION_TIMEDOUT code.
    env.Set("VORNELYUN_CONNECT_TIMEOUT", "1");
    StalledListener stalled;
    const CYunExchange exchange =
        CYunRequest(L"http://127.0.0.1:" + std::to_wstring(stalled.Port()) + L"/p").Perform();
    EXPECT_TRUE(exchange.TransportFailed());
    EXPECT_EQ(exchange.curlCode, CURLE_OPERATION_TIMEDOUT);
}

TEST_F(YunRequestTest, TotalLimitOfItsOwnEndsASlowExchange) {
    server.Answer({200, std::string("late"), 10000});
    CYunRequest request(Url(server.BaseUrl(), L"p"));
    // SetTotalTimeout gives this request a one-second total limit, which the slow scripted answer
    // exceeds.
    request.SetTotalTimeout(1);
    const CYunExchange exchange = request.Perform();
    EXPECT_EQ(exchange.curlCode, CURLE_OPERATION_TIMEDOUT);
}

// Verification uses the bundle named by VORNELYUN_CA_BUNDLE. Without it the test server's
// certificate fails with CURLE_PEER_FAILED_VERIFICATION, and once the server's own certificate
// file is named, the same URL succeeds.
TEST_F(YunRequestTest, TlsPeersAreVerifiedAgainstTheConfiguredBundle) {
    TestTlsServer tls;
    const std::wstring url = L"https://127.0.0.1:" + std::to_wstring(tls.Port()) + L"/p";

    // A certificate that no trusted authority signed is refused.
    const CYunExchange untrusted = CYunRequest(url).Perform();
    EXPECT_TRUE(untrusted.TransportFailed());
    EXPECT_EQ(untrusted.curlCode, CURLE_PEER_FAILED_VERIFICATION);

    // Naming it as the bundle makes it trusted.
    env.Set("VORNELYUN_CA_BUNDLE", tls.CertificatePath());
    const CYunExchange trusted = CYunRequest(url).Perform();
    ASSERT_FALSE(trusted.TransportFailed()) << trusted.errorText;
    EXPECT_EQ(trusted.body.Bytes(), "secure");
}

// RedirectBodyHeader points a caller's own curlpp handle at two output streams and returns 0, and
// a 404 still fills both. rfind at position 0 checks that the header text starts with the status
// line.
TEST_F(YunRequestTest, RedirectBodyHeaderAttachesTheCallersSinks) {
    server.Answer({404, std::string("missing")});
    std::ostringstream body;
    std::ostringstream headers;
    curlpp::Easy request;
    request.setOpt(curlpp::options::Url(platform::WideToUtf8(server.BaseUrl()) + "/p"));
    EXPECT_EQ(RedirectBodyHeader(request, &body, &headers), 0);
    request.perform();
    EXPECT_EQ(body.str(), "missing");
    EXPECT_EQ(headers.str().rfind("HTTP/1.1 404", 0), 0u) << headers.str();

    // SetResponseCode reads the status from the performed handle into the service's last response
    // code.
    CVornelYunService service;
    service.SetResponseCode(request);
    EXPECT_EQ(service.GetLastResponseCode(), 404);
}

// Passing null for the header sink removes the previous one, so the second perform writes no
// headers while the new body sink receives the body.
TEST_F(YunRequestTest, RedirectBodyHeaderWithNullHeaderSinkDetachesTheOldOne) {
    std::ostringstream firstBody, secondBody, headers;
    curlpp::Easy request;
    request.setOpt(curlpp::options::Url(platform::WideToUtf8(server.BaseUrl()) + "/p"));
    RedirectBodyHeader(request, &firstBody, &headers);
    request.perform();
    ASSERT_FALSE(headers.str().empty());
    headers.str("");

    EXPECT_EQ(RedirectBodyHeader(request, &secondBody, nullptr), 0);
    request.perform();
    EXPECT_EQ(firstBody.str(), "ok");
    EXPECT_EQ(secondBody.str(), "ok");
    EXPECT_EQ(headers.str(), "");
}

// Regression: a null body sink used to set a null write target beside libcurl's default write
// function, so the caller's next perform crashed instead of writing the body to standard output
// as a freshly made handle does.
TEST_F(YunRequestTest, RedirectBodyHeaderWithNullBodySinkRestoresStandardOutput) {
    // Null for both sinks puts the handle back on libcurl's default of writing the body to
    // standard output, as a new handle does; the first stream receives nothing more.
    std::ostringstream firstBody;
    curlpp::Easy request;
    request.setOpt(curlpp::options::Url(platform::WideToUtf8(server.BaseUrl()) + "/p"));
    RedirectBodyHeader(request, &firstBody, nullptr);
    request.perform();
    ASSERT_EQ(firstBody.str(), "ok");

    server.Answer({200, std::string("to standard output")});
    EXPECT_EQ(RedirectBodyHeader(request, nullptr, nullptr), 0);
    testing::internal::CaptureStdout();
    request.perform();
    // stdout is flushed before the capture ends, so buffered output is not missing from the
    // comparison.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to standard output");
    EXPECT_EQ(firstBody.str(), "ok");
}

// Regression: a connect timeout above libcurl's range made libcurl refuse the option, and every
// exchange then failed as a transport failure without reaching the server.
TEST_F(YunRequestTest, VeryLongConnectTimeoutStillLetsExchangesRun) {
    // A connect timeout of 3,000,000 seconds must still let the exchange run and reach the server.
    env.Set("VORNELYUN_CONNECT_TIMEOUT", "3000000");
    const CYunExchange exchange = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
    EXPECT_EQ(exchange.status, 200);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Regression: an answer was read into memory however large it was, so a server (or anything
// posing as one) could fill the client's memory through a token check or a listing.
TEST_F(YunRequestTest, AnswerAboveTheSizeBoundEndsAsATransportFailure) {
    // The bound is inclusive: a body of exactly 10000 bytes is accepted. 10001 bytes end the
    // exchange with answerTooLarge, CURLE_WRITE_ERROR and status 0, and errorText names the bound.
    env.Set("VORNELYUN_MAX_ANSWER_SIZE", "10000");
    server.Answer({200, std::string(10000, 'a')});
    server.Answer({200, std::string(10001, 'a')});
    const CYunExchange atBound = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    ASSERT_FALSE(atBound.TransportFailed()) << atBound.errorText;
    EXPECT_EQ(atBound.body.Length(), 10000u);

    const CYunExchange above = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_TRUE(above.TransportFailed());
    EXPECT_TRUE(above.answerTooLarge);
    EXPECT_EQ(above.curlCode, CURLE_WRITE_ERROR);
    EXPECT_EQ(above.status, 0);
    EXPECT_NE(above.errorText.find("10000"), std::string::npos) << above.errorText;
}

// With a download sink, a 200 body goes to the sink and is not held to the 100-byte bound, leaving
// the body absent. A 404 body goes to the body instead, and the sink receives nothing. The sink
// returns size × count, since libcurl treats any other return as a write failure.
TEST_F(YunRequestTest, DownloadSinkTakesA200BodyBeyondTheBoundAndKeepsErrorBodiesApart) {
    env.Set("VORNELYUN_MAX_ANSWER_SIZE", "100");
    server.Answer({200, std::string(5000, 'd')});
    server.Answer({404, std::string("no such item")});
    for (int round = 0; round < 2; ++round) {
        std::string received;
        CYunRequest request(Url(server.BaseUrl(), L"p"));
        request.SetDownloadSink([&received](char* data, std::size_t size, std::size_t count) {
            received.append(data, size * count);
            return size * count;
        });
        const CYunExchange exchange = request.Perform();
        ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
        if (round == 0) {
            EXPECT_EQ(received, std::string(5000, 'd'));
            EXPECT_TRUE(exchange.body.IsAbsent());
        } else {
            EXPECT_EQ(exchange.status, 404);
            EXPECT_EQ(received, "");
            EXPECT_EQ(exchange.body.Bytes(), "no such item");
        }
    }
}

// Regression: only the login had a total time limit. A server trickling one byte now and then
// keeps the low-speed limit from firing, so a token check or any service call waited forever.
TEST_F(YunRequestTest, EveryExchangeHasATotalLimitFromTheSettings) {
    // A one-second total limit from VORNELYUN_TOTAL_TIMEOUT ends a body arriving one byte every
    // 200 ms, a pace that never trips the low-speed limit.
    env.Set("VORNELYUN_TOTAL_TIMEOUT", "1");
    ScriptedHttpServer::Response trickle;
    trickle.body = std::string(100, 't');
    trickle.dripMilliseconds = 200;  // 20 s for the whole body, never below the low-speed limit
    server.Answer(trickle);
    const CYunExchange exchange = CYunRequest(Url(server.BaseUrl(), L"p")).Perform();
    EXPECT_TRUE(exchange.TransportFailed());
    EXPECT_EQ(exchange.curlCode, CURLE_OPERATION_TIMEDOUT);
}

// A request with a download sink does not use the total setting: eight bytes at 250 ms each take 2
// s, past the one-second setting, yet the exchange completes with every byte.
TEST_F(YunRequestTest, TransfersKeepTheirOwnLimitInsteadOfTheTotalSetting) {
    env.Set("VORNELYUN_TOTAL_TIMEOUT", "1");
    ScriptedHttpServer::Response trickle;
    trickle.body = std::string(8, 't');
    trickle.dripMilliseconds = 250;  // 2 s in all
    server.Answer(trickle);
    std::string received;
    CYunRequest request(Url(server.BaseUrl(), L"p"));
    request.SetDownloadSink([&received](char* data, std::size_t size, std::size_t count) {
        received.append(data, size * count);
        return size * count;
    });
    const CYunExchange exchange = request.Perform();
    ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
    EXPECT_EQ(received, std::string(8, 't'));
}

// SetUploadBody makes the request a PUT whose Content-Length comes from the declared length, 16.
// The source hands out at most 5 bytes per call, so the 16 bytes need at least four calls (5, 5, 5
// and 1), and a return of 0 ends the body.
TEST_F(YunRequestTest, UploadBodyStreamsFromTheSourceWithItsDeclaredLength) {
    const std::string data = "0123456789abcdef";
    std::size_t position = 0;
    int calls = 0;
    CYunRequest request(Url(server.BaseUrl(), L"up"));
    request.SetUploadBody(
        [&](char* buffer, std::size_t size, std::size_t count) {
            ++calls;
            const std::size_t n = std::min<std::size_t>({size * count, data.size() - position, 5});
            data.copy(buffer, n, position);
            position += n;
            return n;
        },
        static_cast<std::int64_t>(data.size()));
    const CYunExchange exchange = request.Perform();
    ASSERT_FALSE(exchange.TransportFailed()) << exchange.errorText;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].Header("Content-Length"), "16");
    EXPECT_EQ(requests[0].body, data);
    EXPECT_GE(calls, 4);  // read in pieces, not as a whole
}

// The progress function receives the byte counts, ending at 3000 of 3000 for the scripted body. A
// nonzero return stops the exchange, which then counts as a transport failure with
// abortedByProgress set and CURLE_ABORTED_BY_CALLBACK.
TEST_F(YunRequestTest, ProgressFunctionSeesTheCountsAndCanStopTheExchange) {
    server.Answer({200, std::string(3000, 'p')});
    std::vector<CYunRequest::Progress> seen;
    CYunRequest request(Url(server.BaseUrl(), L"p"));
    request.SetDownloadSink([](char*, std::size_t size, std::size_t count) { return size * count; });
    request.SetProgressFunction([&seen](const CYunRequest::Progress& p) {
        seen.push_back(p);
        return 0;
    });
    ASSERT_FALSE(request.Perform().TransportFailed());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().downloaded, 3000.0);
    EXPECT_EQ(seen.back().downloadTotal, 3000.0);

    CYunRequest stopped(Url(server.BaseUrl(), L"p"));
    stopped.SetProgressFunction([](const CYunRequest::Progress&) { return 1; });
    const CYunExchange exchange = stopped.Perform();
    EXPECT_TRUE(exchange.TransportFailed());
    EXPECT_TRUE(exchange.abortedByProgress);
    EXPECT_EQ(exchange.curlCode, CURLE_ABORTED_BY_CALLBACK);
}
