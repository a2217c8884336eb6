/*
 * Loads the tool's settings from a key = value text file over the defaults of ReportSettings.
 * Unknown keys and lines without '=' change nothing.
 */
#include "report/ReportSettings.h"

#include <cstdlib>
#include <fstream>

namespace crashreport {

const char* const kSettingsPath = "PluginsConfig/TzBugReport/TzBugReport.conf";

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A whole number in [lowest, highest], or fallback.
int Number(const std::string& text, int lowest, int highest, int fallback) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A trailing character, as in "7d", leaves end short of the terminator. An overflow makes
    // strtol return its limit, which lies outside the range. Both cases return fallback.
    if (text.empty() || *end != '\0' || value < lowest || value > highest) return fallback;
    return static_cast<int>(value);
}

}  // namespace

ReportSettings LoadReportSettings(const std::string& path) {
    ReportSettings settings;
    // A missing file leaves the stream failed, so getline never succeeds and the defaults come
    // back unchanged.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "support_chat_url") {
            settings.supportChatUrl = value;
        } else if (key == "log_files") {
            // Each log_files line adds to the list instead of replacing it. "a.log; ;b.log" gives
            // a.log and b.log.
            size_t start = 0;
            while (start <= value.size()) {
                const auto end = value.find(';', start);
                const std::string piece =
                    Trim(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (!piece.empty()) settings.logFiles.push_back(piece);
                if (end == std::string::npos) break;
                start = end + 1;
            }
        } else if (key == "log_max_age_days") {
            // Passing the current value as fallback keeps the last valid setting. A later invalid
            // line, or a timeout of 0 (below its lowest value of 1), does not reset it.
            settings.logMaxAgeDays = Number(value, 0, 3650, settings.logMaxAgeDays);
        } else if (key == "collect_timeout_seconds") {
            settings.collectTimeoutSeconds = Number(value, 1, 3600, settings.collectTimeoutSeconds);
        }
    }
    return settings;
}

}  // namespace crashreport
