#pragma once

// Settings of the crash-report tool: "PluginsConfig/TzBugReport/TzBugReport.conf" below the
// program's folder, lines of "key = value" ('#' starts a comment). A missing file or key keeps
// the default.
//
//   support_chat_url        address the "联系客服" link opens
//   log_files               the host's log files to include: paths or folder/*.log patterns,
//                           separated by ';'
//   log_max_age_days        only logs changed within this many days (default 7)
//   collect_timeout_seconds longest wait for the diagnostic collection (default 60)

#include <string>
#include <vector>

namespace crashreport {

extern const char* const kSettingsPath;  // relative to the program's folder

struct ReportSettings {
    std::string supportChatUrl = "https://support.halvex.example/chat";
    std::vector<std::string> logFiles;
    int logMaxAgeDays = 7;
    int collectTimeoutSeconds = 60;
};

ReportSettings LoadReportSettings(const std::string& path);

}  // namespace crashreport
