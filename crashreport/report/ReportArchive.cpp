#include "report/ReportArchive.h"

#include "platform/FileNames.h"
#include "util/ZipArchiveWriter.h"

namespace crashreport {

const char* const kUnknownVersion = "未知版本";
const char* const kDefaultArchiveName = "崩溃报告";

void ParseSoftVersion(const std::string& name, std::string& version) {
    const auto open = name.find('(');
    if (open == std::string::npos) return;
    const auto close = name.find(')', open + 1);
    if (close == std::string::npos) return;
    std::string v = name.substr(open + 1, close - open - 1);
    auto cut = v.rfind('.');
    if (cut == std::string::npos) cut = v.rfind(',');
    if (cut != std::string::npos) v.erase(cut);
    std::string compact;
    for (char c : v)
        if (c != ' ') compact += c;
    version = compact;
}

std::vector<std::string> SplitFileList(const std::string& paths) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= paths.size()) {
        const auto end = paths.find('$', start);
        const std::string piece =
            paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

bool PackReportArchive(ReportState& state, const std::string& programFolder) {
    std::string name = kDefaultArchiveName;
    if (!state.dumpPath.empty()) {
        name = platform::FileBaseName(state.dumpPath);
        ParseSoftVersion(name, state.softVersion);
    }
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    state.zipPath = folder + name + ".zip";
    ZipArchiveWriter archive(state.zipPath);
    if (!state.dumpPath.empty()) archive.AddFile(platform::FileLogicName(state.dumpPath), state.dumpPath);
    for (const auto& path : SplitFileList(state.extraFilePaths))
        archive.AddFile(platform::FileLogicName(path), path);
    return archive.Save();
}

}  // namespace crashreport
