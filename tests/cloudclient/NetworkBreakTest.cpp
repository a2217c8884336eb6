// The network-break detector: which sequences of exchange outcomes call the break and restore
// handlers, with the clock moved by hand.
#include <curl/curl.h>

#include "CloudClientTest.h"
#include "ScriptedHttpServer.h"
#include "VornelYunInterface.h"

using vornelyun::CYunNetworkState;
using vornelyun::CYunRequest;

namespace {

// Handler call counters the tests compare against; SetUp and each sequence reset them, since the
// detector is a process-wide singleton that keeps its state between records.
int breaks = 0;
int restores = 0;
void OnBreak() { ++breaks; }
void OnRestore() { ++restores; }

// One exchange outcome at a given second.
struct Event {
    // Offset in seconds added to a fixed base time to set the manual clock `now` before recording.
    std::int64_t second;
    // libcurl result code handed to RecordPerformResult.
    int curlCode;
    int breaksAfter;    // break-handler calls so far
    int restoresAfter;  // restore-handler calls so far
};

struct Sequence {
    const char* name;
    std::vector<Event> events;
};

constexpr int kConnect = CURLE_COULDNT_CONNECT;
constexpr int kOk = CURLE_OK;  // a completed exchange, whatever its HTTP status
constexpr int kTimeout = CURLE_OPERATION_TIMEDOUT;

}  // namespace

// SetUp registers the counting handlers and switches to the manual clock, so every test drives
// time itself through `now`.
class NetworkBreakTest : public CloudClientTest {
protected:
    void SetUp() override {
        CloudClientTest::SetUp();
        breaks = restores = 0;
        SetNetBreakHandlerFun_yun(&OnBreak, &OnRestore);
        UseManualClock();
    }
};

// The rules encoded: a connect or resolve failure arms; a second one less than 20 s after the
// arming breaks and disarms; one 20 s or more later disarms without breaking; a completed exchange
// or a timeout restores once and leaves any arming in place.
TEST_F(NetworkBreakTest, SequencesCallTheHandlersAsDocumented) {
    const Sequence sequences[] = {
        {"two failures 10 s apart break once; a third changes nothing; a success restores once",
         {{0, kConnect, 0, 0}, {10, kConnect, 1, 0}, {11, kConnect, 1, 0}, {12, kOk, 1, 1}, {13, kOk, 1, 1}}},
        {"0/25/30/35 s: the second disarms quietly, the fourth breaks",
         {{0, kConnect, 0, 0}, {25, kConnect, 0, 0}, {30, kConnect, 0, 0}, {35, kConnect, 1, 0}}},
        {"a success between two failures does not disarm",
         {{0, kConnect, 0, 0}, {5, kOk, 0, 0}, {10, kConnect, 1, 0}}},
        {"a timeout restores", {{0, kConnect, 0, 0}, {10, kConnect, 1, 0}, {12, kTimeout, 1, 1}}},
        {"exactly 20 s apart is outside the window", {{0, kConnect, 0, 0}, {20, kConnect, 0, 0}}},
        {"19 s apart is inside", {{0, kConnect, 0, 0}, {19, kConnect, 1, 0}}},
        {"proxy and host resolution failures count",
         {{0, CURLE_COULDNT_RESOLVE_PROXY, 0, 0}, {1, CURLE_COULDNT_RESOLVE_HOST, 1, 0}}},
        {"other libcurl errors never arm", {{0, CURLE_SEND_ERROR, 0, 0}, {1, CURLE_RECV_ERROR, 0, 0}}},
        {"restoring keeps the arming of a failure seen while broken",
         {{0, kConnect, 0, 0},
          {1, kConnect, 1, 0},
          {2, kConnect, 1, 0},  // arms again while broken
          {3, kOk, 1, 1},
          {4, kConnect, 2, 1}}},  // disarms the arming of second 2, inside the window
    };
    for (const Sequence& sequence : sequences) {
        // Resets the singleton and registers the handlers again, so no arming or broken state
        // leaks from one sequence into the next.
        CYunNetworkState::Instance().ResetForTesting();
        SetNetBreakHandlerFun_yun(&OnBreak, &OnRestore);
        breaks = restores = 0;
        for (const Event& e : sequence.events) {
            // Example: second 10 of the first sequence sets the clock 10 s after the arming at
            // second 0, inside the 20 s window, so `breaks` becomes 1.
            now = 1700000000 + e.second;
            CYunNetworkState::Instance().RecordPerformResult(e.curlCode);
            EXPECT_EQ(breaks, e.breaksAfter) << sequence.name << " at " << e.second << " s";
            EXPECT_EQ(restores, e.restoresAfter) << sequence.name << " at " << e.second << " s";
        }
    }
}

// With null handlers nothing is called, yet the state still goes armed, then broken and disarmed,
// then restored.
TEST_F(NetworkBreakTest, MissingHandlersAreSkippedButTheStateStillChanges) {
    SetNetBreakHandlerFun_yun(nullptr, nullptr);
    auto& state = CYunNetworkState::Instance();
    state.RecordPerformResult(kConnect);
    EXPECT_TRUE(state.FailureArmed());
    // The arming stores the current clock reading as the first failure time.
    EXPECT_EQ(state.FirstFailureTime(), now);
    state.RecordPerformResult(kConnect);
    EXPECT_TRUE(state.NetworkBroken());
    EXPECT_FALSE(state.FailureArmed());
    state.RecordPerformResult(kOk);
    EXPECT_FALSE(state.NetworkBroken());
}

// The closed loopback port gives CURLE_COULDNT_CONNECT, so real Perform calls arm and break the
// detector like recorded codes.
TEST_F(NetworkBreakTest, RealExchangesFeedTheDetector) {
    ScriptedHttpServer server;
    server.Answer({500, std::string("busy")});
    const std::wstring unreachable = L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/p";

    EXPECT_EQ(CYunRequest(unreachable).Perform().curlCode, kConnect);
    // Moves the clock 10 s, inside the window, so the second failure breaks.
    now += 10;
    EXPECT_EQ(CYunRequest(unreachable).Perform().curlCode, kConnect);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(CYunRequest(unreachable).Perform().curlCode, kConnect);
    EXPECT_EQ(breaks, 1);

    // An HTTP error status is a completed exchange: the network is back.
    EXPECT_EQ(CYunRequest(Url(server.BaseUrl(), L"p")).Perform().status, 500);
    // The 500 answer restores; the next exchange adds no restore because the network is no longer
    // broken.
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(CYunRequest(Url(server.BaseUrl(), L"p")).Perform().status, 200);
    EXPECT_EQ(restores, 1);
}

TEST_F(NetworkBreakTest, ATimedOutExchangeRestores) {
    // A one-second low-speed limit, which the scripted answer is expected to exceed, so the
    // exchange ends with CURLE_OPERATION_TIMEDOUT.
    env.Set("VORNELYUN_LOW_SPEED_TIME", "1");
    ScriptedHttpServer server;
    server.Answer({200, std::string("late"), 0, true});
    const std::wstring unreachable = L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/p";
    CYunRequest(unreachable).Perform();
    // Three seconds apart is inside the window, so the second failure breaks.
    now += 3;
    CYunRequest(unreachable).Perform();
    ASSERT_EQ(breaks, 1);
    EXPECT_EQ(CYunRequest(Url(server.BaseUrl(), L"p")).Perform().curlCode, kTimeout);
    EXPECT_EQ(restores, 1);
}

// A header value with a newline is refused before any transfer, so two attempts that would
// otherwise break neither arm nor break.
TEST_F(NetworkBreakTest, RefusedHeaderValuesNeverReachTheDetector) {
    for (int i = 0; i < 2; ++i) {
        CYunRequest request(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/p");
        request.AddHeader(L"x-openapi-computername", L"a\nb");
        EXPECT_TRUE(request.Perform().refused);
    }
    EXPECT_FALSE(CYunNetworkState::Instance().FailureArmed());
    EXPECT_EQ(breaks, 0);
}
