#pragma once

#include <string>

namespace crashreport {

// Version shown and used for the upload folder until the dump's name tells another.
extern const char* const kUnknownVersion;  // "未知版本"

// What one crash report is about; filled by the program entry, read and completed by the dialog.
struct ReportState {
    std::string dumpPath;
    std::string extraFilePaths;  // paths separated by '$'
    std::string softName;
    std::string softVersion = kUnknownVersion;
    std::string zipPath;  // set when the archive was written; empty while there is none
    bool restartAfterClose = true;
};

}  // namespace crashreport
