/*
 * Builds the client's deployment settings from a "key = value" settings file and from environment
 * variables that override it. Parse does the work and stays pure: it takes the file text and an
 * environment lookup, so both can be swapped. Load feeds it the real file, read as raw bytes, and
 * the process environment. Current and Reload share one cached copy, guarded by a single mutex.
 * Current fills the cache on first use, and Reload replaces it.
 */
#include "internal/CYunSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/ProgramPath.h"
#include "platform/TextCodec.h"

namespace vornelyun {
namespace {

// Pairs each settings-file key with the environment variable that overrides it. Parse walks this
// table, so a key missing here cannot be overridden.
struct KeyInfo {
    const char* key;
    const char* variable;
};

constexpr KeyInfo kKeys[] = {
    {"storage_server", "VORNELYUN_STORAGE_SERVER"},
    {"account_server", "VORNELYUN_ACCOUNT_SERVER"},
    {"account_rsa_modulus", "VORNELYUN_ACCOUNT_RSA_MODULUS"},
    {"account_rsa_exponent", "VORNELYUN_ACCOUNT_RSA_EXPONENT"},
    {"ca_bundle", "VORNELYUN_CA_BUNDLE"},
    {"connect_timeout", "VORNELYUN_CONNECT_TIMEOUT"},
    {"low_speed_time", "VORNELYUN_LOW_SPEED_TIME"},
    {"total_timeout", "VORNELYUN_TOTAL_TIMEOUT"},
    {"max_answer_size", "VORNELYUN_MAX_ANSWER_SIZE"},
    {"login_timeout", "VORNELYUN_LOGIN_TIMEOUT"},
};

// Returns an empty string for a line that is all blanks. The blank set includes '\r', so lines of
// a CRLF file, split by getline on '\n' only, lose their trailing carriage return.
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Whole seconds above 0, or `fallback`.
long PositiveSeconds(const std::string& text, long fallback) {
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Rejects anything strtol does not consume entirely, out-of-range values (ERANGE) and values
    // of 0 or below. For example, "30s", "0" and "-5" all give `fallback`.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value <= 0) return fallback;
    return value;
}

// A whole number of bytes above 0, or `fallback`.
std::uint64_t PositiveBytes(const std::string& text, std::uint64_t fallback) {
    // strtoull would accept a leading '-' and negate the result, so "-1" would become a huge
    // value; a sign is therefore rejected before parsing.
    if (text.empty() || text[0] == '-' || text[0] == '+') return fallback;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value == 0) return fallback;
    return value;
}

std::mutex& SettingsMutex() {
    static std::mutex m;
    return m;
}

// Holds the single process-wide settings copy. It is empty until Current or Reload fills it, and
// it is read and written only under SettingsMutex.
std::optional<CYunSettings>& CachedSettings() {
    static std::optional<CYunSettings> cached;
    return cached;
}

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

CYunSettings CYunSettings::Parse(const std::string& fileText, const EnvironmentLookup& environment) {
    std::map<std::string, std::string> values;
    // Editors on other systems may start a UTF-8 file with a byte-order mark; it is not part of
    // the first key.
    static const std::string kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    // compare clips to the text's length, so a text shorter than three bytes simply has no mark.
    const bool hasMark = fileText.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0;
    std::istringstream lines(hasMark ? fileText.substr(kUtf8ByteOrderMark.size()) : fileText);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        // The line is split at the first '=' only, so a value may itself contain '='. A key that
        // appears twice keeps its last value.
        values[Trim(trimmed.substr(0, equals))] = Trim(trimmed.substr(equals + 1));
    }
    // A variable that is set but empty still overrides: the key's value becomes empty, so the
    // file's value is dropped and the default applies.
    for (const KeyInfo& k : kKeys) {
        if (const char* overridden = environment ? environment(k.variable) : nullptr)
            values[k.key] = Trim(overridden);
    }

    CYunSettings s;
    const auto text = [&values](const char* key) {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    // An empty server value keeps kDefaultServer; it is never set to an empty address.
    if (!text("storage_server").empty()) s.storageServer = platform::Utf8ToWide(text("storage_server"));
    if (!text("account_server").empty()) s.accountServer = platform::Utf8ToWide(text("account_server"));
    s.rsaModulusHex = text("account_rsa_modulus");
    s.rsaExponentHex = text("account_rsa_exponent");
    s.caBundle = text("ca_bundle");
    s.connectTimeoutSeconds = std::min(
        PositiveSeconds(text("connect_timeout"), kDefaultConnectTimeoutSeconds), kMaxConnectTimeoutSeconds);
    s.lowSpeedTimeSeconds = PositiveSeconds(text("low_speed_time"), kDefaultLowSpeedTimeSeconds);
    // libcurl keeps the total limit in milliseconds like the connect timeout.
    s.totalTimeoutSeconds = std::min(PositiveSeconds(text("total_timeout"), kDefaultTotalTimeoutSeconds),
                                     kMaxConnectTimeoutSeconds);
    s.loginTimeoutSeconds = std::min(PositiveSeconds(text("login_timeout"), kDefaultLoginTimeoutSeconds),
                                     kMaxConnectTimeoutSeconds);
    // A missing, signed, zero or non-numeric size keeps kDefaultMaxAnswerBytes.
    s.maxAnswerBytes = PositiveBytes(text("max_answer_size"), kDefaultMaxAnswerBytes);
    return s;
}

std::string CYunSettings::FilePath(const EnvironmentLookup& environment) {
    // An empty VORNELYUN_SETTINGS is treated as unset, and the file in the program's folder is
    // used instead.
    if (const char* named = environment ? environment(kFileVariable) : nullptr) {
        if (*named != '\0') return named;
    }
    return platform::ProgramDirectory() + kFileName;
}

CYunSettings CYunSettings::Load() {
    // If the file cannot be opened, the content stays empty, so Parse applies only defaults and
    // environment overrides.
    std::ifstream file(FilePath(ProcessEnvironment), std::ios::binary);
    std::ostringstream content;
    if (file) content << file.rdbuf();
    return Parse(content.str(), ProcessEnvironment);
}

CYunSettings CYunSettings::Current() {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    std::optional<CYunSettings>& cached = CachedSettings();
    if (!cached) cached = Load();
    // Returns a copy, so a caller's settings stay unchanged when a later Reload replaces the
    // cache.
    return *cached;
}

void CYunSettings::Reload() {
    // The file is read before the lock is taken, so Current callers are not blocked by file I/O;
    // only the swap is locked.
    CYunSettings fresh = Load();
    std::lock_guard<std::mutex> lock(SettingsMutex());
    CachedSettings() = std::move(fresh);
}

}  // namespace vornelyun
