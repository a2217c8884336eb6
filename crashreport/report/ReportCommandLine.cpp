/*
 * Reads values out of the tool's raw command line, and rebuilds that line from separate arguments
 * in the key"value" form the reader expects.
 */
#include "report/ReportCommandLine.h"

namespace crashreport {

const char* const kSoftNameKey = "/SoftName:";
const char* const kSoftPathKey = "/SoftPath:";
const char* const kCommandLineKey = "/CommandLine:";
const char* const kDmpPathKey = "/DmpPath:";
const char* const kExFilePathKey = "/ExFilePath:";

std::string ReadCommandLineValue(const std::string& commandLine, const std::string& key) {
    const auto at = commandLine.find(key);
    if (at == std::string::npos) return std::string();
    // The search starts at the key's own position, so /DmpPath:"/tmp/a.dmp" gives /tmp/a.dmp. A
    // value cannot contain a double quote.
    const auto open = commandLine.find('"', at);
    if (open == std::string::npos) return std::string();
    const auto close = commandLine.find('"', open + 1);
    if (close == std::string::npos) return std::string();
    return commandLine.substr(open + 1, close - open - 1);
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    static const char* const keys[] = {kSoftNameKey, kSoftPathKey, kCommandLineKey, kDmpPathKey,
                                       kExFilePathKey};
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += ' ';
        std::string word = argument;
        for (const char* key : keys) {
            const std::string k(key);
            // Only the first matching key counts. A word without a key, or one already carrying a
            // quote after its key, is copied unchanged.
            if (argument.compare(0, k.size(), k) == 0 && argument.find('"', k.size()) == std::string::npos) {
                word = k + "\"" + argument.substr(k.size()) + "\"";
                break;
            }
        }
        line += word;
    }
    return line;
}

}  // namespace crashreport
