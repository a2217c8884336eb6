#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "ScriptedHttpServer.h"
#include "TestRsaKey.h"
#include "internal/CYunNetworkState.h"
#include "internal/CYunRequest.h"
#include "platform/Clock.h"

// Fixture of the cloud client's tests: settings from defaults only (no settings file, no
// VORNELYUN_* variables, no proxy variables of the machine), the process-wide network state
// as at process start, the system clock, and the HTTP library initialised.
class CloudClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Set("VORNELYUN_SETTINGS", "/nonexistent/VornelYunInterface.conf");
        for (const char* name :
             {"VORNELYUN_STORAGE_SERVER", "VORNELYUN_ACCOUNT_SERVER", "VORNELYUN_ACCOUNT_RSA_MODULUS",
              "VORNELYUN_ACCOUNT_RSA_EXPONENT", "VORNELYUN_CA_BUNDLE", "VORNELYUN_CONNECT_TIMEOUT",
              "VORNELYUN_LOW_SPEED_TIME", "VORNELYUN_TOTAL_TIMEOUT", "VORNELYUN_MAX_ANSWER_SIZE",
              "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.Unset(name);
        vornelyun::CYunNetworkState::Instance().ResetForTesting();
        platform::SetClockForTesting({});
        vornelyun::CYunRequest::InitializeLibrary();
    }

    void TearDown() override {
        vornelyun::CYunNetworkState::Instance().ResetForTesting();
        platform::SetClockForTesting({});
    }

    // Makes `key` the account key of the settings.
    void UseAccountKey(const TestRsaKey& key) {
        env.Set("VORNELYUN_ACCOUNT_RSA_MODULUS", key.ModulusHex());
        env.Set("VORNELYUN_ACCOUNT_RSA_EXPONENT", key.ExponentHex());
    }

    // A clock the test moves by hand.
    void UseManualClock() {
        platform::SetClockForTesting([this] { return now; });
    }

    // The service headers of a recorded request ("Authorization" and every "x-openapi-" header),
    // as "name: value" lines in the order sent; libcurl's own headers are left out.
    static std::vector<std::string> ServiceHeaderLines(const ScriptedHttpServer::Request& request) {
        std::vector<std::string> lines;
        for (const auto& [name, value] : request.headers)
            if (name == "Authorization" || name.rfind("x-openapi-", 0) == 0)
                lines.push_back(name + ": " + value);
        return lines;
    }

    // The drive's own header lines of a recorded request ("x-openapi-..." and "Authorization"),
    // as "name: value" lines in the order sent.
    static std::vector<std::string> DriveHeaderLines(const ScriptedHttpServer::Request& request) {
        std::vector<std::string> lines;
        for (const auto& [name, value] : request.headers)
            if (name.rfind("x-openapi-", 0) == 0 || name == "Authorization")
                lines.push_back(name + ": " + value);
        return lines;
    }

    static std::wstring Url(const std::wstring& base, const std::wstring& path) { return base + L"/" + path; }

    ScopedEnvironment env;
    std::int64_t now = 1700000000;
};
