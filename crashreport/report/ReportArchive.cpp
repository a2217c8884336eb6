/*
 * Builds a crash report's zip archive. The dump's base name gives both the archive name and,
 * through ParseSoftVersion, the version. The dump and the '$'-separated extra files become entries
 * of one ZipArchiveWriter, which is saved once. The three-argument overload falls back to the
 * cache folder only when nothing was written in the program folder.
 */
#include "report/ReportArchive.h"

#include "platform/FileNames.h"
#include "report/ArchiveFolders.h"
#include "util/ZipArchiveWriter.h"

namespace crashreport {

const char* const kUnknownVersion = "未知版本";
const char* const kDefaultArchiveName = "崩溃报告";
const char* const kMissingDumpEntry = "missing.txt";

void ParseSoftVersion(const std::string& name, std::string& version) {
    const auto open = name.find('(');
    if (open == std::string::npos) return;
    const auto close = name.find(')', open + 1);
    if (close == std::string::npos) return;
    // Empty parentheses give an empty text, so version is set to empty. "x(1,2)" has no '.', so it
    // is cut at the ',' and gives "1".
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
    // With a trailing '$', start reaches paths.size(), the empty last piece is skipped and end is
    // npos, so the loop stops. "a$$b" gives "a" and "b".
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

std::string MissingDumpText(const std::string& dumpPath) {
    return "打包错误报告时崩溃转储文件不存在或无法读取：\n" + dumpPath + "\n";
}

bool PackReportArchive(ReportState& state, const std::string& folder) {
    std::string name = kDefaultArchiveName;
    if (!state.dumpPath.empty()) {
        name = platform::FileBaseName(state.dumpPath);
        ParseSoftVersion(name, state.softVersion);
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    const std::string zipPath = base + name + ".zip";
    // Cleared first so that a failed Save leaves zipPath empty, which the fallback overload tests.
    state.zipPath.clear();
    ZipArchiveWriter archive(zipPath);
    bool complete = true;
    if (!state.dumpPath.empty()) {
        if (ZipArchiveWriter::IsReadableFile(state.dumpPath)) {
            archive.AddFile(platform::FileLogicName(state.dumpPath), state.dumpPath);
        } else {
            archive.AddText(kMissingDumpEntry, MissingDumpText(state.dumpPath));
            complete = false;
        }
    }
    for (const auto& path : SplitFileList(state.extraFilePaths))
        archive.AddFile(platform::FileLogicName(path), path);
    if (!archive.Save()) return false;
    state.zipPath = zipPath;
    // Also false when the dump was unreadable or the writer left out an extra file, even though
    // the archive exists.
    return complete && archive.LeftOut().empty();
}

bool PackReportArchive(ReportState& state, const std::string& programFolder, const std::string& cacheFolder) {
    const bool complete = PackReportArchive(state, programFolder);
    // The cache folder is tried only when the first attempt wrote nothing. If the first wrote an
    // incomplete archive, that result is returned as it is.
    if (!state.zipPath.empty() || cacheFolder.empty() || !MakePrivateFolder(cacheFolder)) return complete;
    return PackReportArchive(state, cacheFolder);
}

}  // namespace crashreport
