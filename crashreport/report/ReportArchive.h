#pragma once

// The report archive: the dump and the extra files, stored under their file names in a zip
// archive named after the dump, in the program's folder or, when that takes no files, in the
// user's cache folder.

#include <string>
#include <vector>

#include "report/ReportState.h"

namespace crashreport {

// Archive name used when there is no dump name to go by.
extern const char* const kDefaultArchiveName;  // "崩溃报告"

// Entry that stands in for a dump that could not be read, naming it, so that a report without
// its dump says so instead of arriving with the extra files alone.
extern const char* const kMissingDumpEntry;  // "missing.txt"

// The version in a dump name such as "app(V 2.1.0.5)": the text in the first parentheses, cut
// before its last '.' (or, without a '.', before its last ','), spaces removed: "V2.1.0".
// version keeps its value when the name has no parentheses.
void ParseSoftVersion(const std::string& name, std::string& version);

// The extra files in order, empty pieces skipped.
std::vector<std::string> SplitFileList(const std::string& paths);

// The text of kMissingDumpEntry for the dump at dumpPath.
std::string MissingDumpText(const std::string& dumpPath);

// Writes the archive into folder: the dump first (or kMissingDumpEntry when it cannot be read),
// then the extra files. Sets softVersion from the dump's name, and zipPath (folder + the dump's
// base name + ".zip") only when the archive was written; otherwise zipPath is empty, and
// nothing of the archive is left in folder. True when every file was stored.
bool PackReportArchive(ReportState& state, const std::string& folder);

// As above in programFolder; when the archive cannot be written there (an installed copy run by
// a user who may not write beside it, a full disk), in cacheFolder, made private first.
bool PackReportArchive(ReportState& state, const std::string& programFolder, const std::string& cacheFolder);

}  // namespace crashreport
