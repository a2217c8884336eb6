// libcurl's process-wide initialisation. Each case runs in a fresh child process (a death test
// in the re-executing style), because the library is initialised once per process and the
// other tests of this program initialise it first.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "ScriptedHttpServer.h"
#include "VornelYunInterface.h"
#include "internal/CYunRequest.h"

using vornelyun::CYunExchange;
using vornelyun::CYunRequest;

namespace {

constexpr int kThreads = 8;

class LibraryInitialisationTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Settings from defaults only and no proxy of the machine, inside the child process.
void UseDefaultSettings() {
    ::setenv("VORNELYUN_SETTINGS", "/nonexistent/VornelYunInterface.conf", 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
}

// Exits with 0 when the process has no initialised library and an exchange fails as a transport
// failure without reaching the server; with 1 otherwise.
[[noreturn]] void ExchangeWithoutLibrary() {
    UseDefaultSettings();
    ScriptedHttpServer server;
    const bool before = CYunRequest::LibraryInitialized();
    const CYunExchange exchange = CYunRequest(server.BaseUrl() + L"/p").Perform();
    const bool ok = !before && exchange.refused && exchange.TransportFailed() && server.Requests().empty();
    std::_Exit(ok ? 0 : 1);
}

TEST_F(LibraryInitialisationTest, ExchangeBeforeAnyLoginContextFailsAsTransportFailure) {
    EXPECT_EXIT(ExchangeWithoutLibrary(), ::testing::ExitedWithCode(0), "");
}

// Used to race: the guard was a plain flag, so login contexts created at the same time on
// several threads could all see it unset and initialise libcurl concurrently.
TEST_F(LibraryInitialisationTest, LoginContextsCreatedOnSeveralThreadsAtOnceInitialiseTheLibraryOnce) {
    const auto createTogether = [] {
        UseDefaultSettings();
        ScriptedHttpServer server;
        std::mutex mutex;
        std::condition_variable start;
        bool go = false;
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    start.wait(lock, [&] { return go; });
                }
                VornelYunOS context(server.BaseUrl());
                if (!CYunRequest::LibraryInitialized()) ++failed;
                if (CYunRequest(server.BaseUrl() + L"/p").Perform().TransportFailed()) ++failed;
            });
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            go = true;
        }
        start.notify_all();
        for (std::thread& thread : threads) thread.join();
        const bool ok = failed == 0 && server.Requests().size() == static_cast<size_t>(kThreads);
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(createTogether(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryInitialisationTest, TerminatedLibraryStaysTerminated) {
    const auto terminateThenCreate = [] {
        UseDefaultSettings();
        ScriptedHttpServer server;
        CYunRequest::InitializeLibrary();
        const bool first = CYunRequest::LibraryInitialized();
        CYunRequest::TerminateLibrary();
        VornelYunOS context(server.BaseUrl());
        const CYunExchange exchange = CYunRequest(server.BaseUrl() + L"/p").Perform();
        const bool ok = first && !CYunRequest::LibraryInitialized() && exchange.TransportFailed() &&
                        server.Requests().empty();
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(terminateThenCreate(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
