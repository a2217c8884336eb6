#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace vornelyun {

// Deployment settings of the cloud client.
//
// Notes:
//  1. Read from "VornelYunInterface.conf" in the running program's folder, or from the file
//     named by the environment variable VORNELYUN_SETTINGS. UTF-8 text, one "key = value" per
//     line, '#' starts a comment line, blank lines and unknown keys are ignored, whitespace
//     around key and value is trimmed. A missing file leaves every key at its default.
//  2. Every key can be overridden by its environment variable (kKeys below); the variable wins.
//  3. Nothing secret is built in: without account_rsa_modulus/account_rsa_exponent there is no
//     key and a login is refused before any exchange.
//  4. connect_timeout, low_speed_time, total_timeout and login_timeout must be whole seconds above 0; any
//  other
//     value keeps the default, so no setting can leave an exchange waiting forever. A connect,
//     total or login timeout above kMaxConnectTimeoutSeconds is reduced to it.
//  5. max_answer_size (bytes, above 0) bounds the answer of every exchange whose body is kept in
//     memory (everything but downloads); a larger answer ends the exchange as a transport failure.
class CYunSettings {
public:
    static constexpr const char* kFileName = "VornelYunInterface.conf";
    static constexpr const char* kFileVariable = "VORNELYUN_SETTINGS";
    static constexpr const wchar_t* kDefaultServer = L"http://127.0.0.1:8080";
    static constexpr long kDefaultConnectTimeoutSeconds = 30;
    // Longest connect timeout libcurl accepts (it keeps milliseconds in an int, about 24.8 days);
    // a longer setting is reduced to it rather than making libcurl refuse every exchange.
    static constexpr long kMaxConnectTimeoutSeconds = INT_MAX / 1000;
    static constexpr long kDefaultLowSpeedTimeSeconds = 60;
    // Total limit of every exchange except the transfers, which keep their caller's limit.
    static constexpr long kDefaultTotalTimeoutSeconds = 120;
    // Total limit of the login exchange: short, since a login is a person waiting at a dialog.
    static constexpr long kDefaultLoginTimeoutSeconds = 5;
    // Largest answer body held in memory, bytes.
    static constexpr std::uint64_t kDefaultMaxAnswerBytes = 64ull * 1024 * 1024;
    // An exchange slower than this for low_speed_time seconds is aborted (bytes per second).
    static constexpr long kLowSpeedLimitBytesPerSecond = 1;

    std::wstring storageServer = kDefaultServer;
    std::wstring accountServer = kDefaultServer;
    std::string rsaModulusHex;
    std::string rsaExponentHex;
    std::string caBundle;  // empty: libcurl's default bundle
    long connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    long lowSpeedTimeSeconds = kDefaultLowSpeedTimeSeconds;
    long totalTimeoutSeconds = kDefaultTotalTimeoutSeconds;
    long loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    std::uint64_t maxAnswerBytes = kDefaultMaxAnswerBytes;

    // The settings of the process, read on first use and kept.
    static CYunSettings Current();
    // Reads the file and the environment again (after either changed).
    static void Reload();

    // Looks up an environment variable; returns null when it is not set.
    using EnvironmentLookup = std::function<const char*(const char*)>;
    // Builds settings from the text of a settings file and an environment.
    static CYunSettings Parse(const std::string& fileText, const EnvironmentLookup& environment);
    // The path of the settings file that Reload reads.
    static std::string FilePath(const EnvironmentLookup& environment);

private:
    static CYunSettings Load();
};

}  // namespace vornelyun
