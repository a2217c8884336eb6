#pragma once

// The report archive: the dump and the extra files, stored under their file names in a zip
// archive named after the dump, in the program's folder.

#include <string>
#include <vector>

#include "report/ReportState.h"

namespace crashreport {

// Archive name used when there is no dump name to go by.
extern const char* const kDefaultArchiveName;  // "崩溃报告"

// The version in a dump name such as "app(V 2.1.0.5)": the text in the first parentheses, cut
// before its last '.' (or, without a '.', before its last ','), spaces removed: "V2.1.0".
// version keeps its value when the name has no parentheses.
void ParseSoftVersion(const std::string& name, std::string& version);

// The extra files in order, empty pieces skipped.
std::vector<std::string> SplitFileList(const std::string& paths);

// Sets state.zipPath (programFolder + the dump's base name + ".zip"; softVersion from that name)
// and writes the archive: the dump first, then the extra files. True when every file was stored.
bool PackReportArchive(ReportState& state, const std::string& programFolder);

}  // namespace crashreport
