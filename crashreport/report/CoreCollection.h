#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/TarnSoftCore.h"

namespace crashreport {

// Interval between two looks at the collection task.
constexpr std::chrono::milliseconds kCollectionPoll{100};

// Runs the core library's "完整信息收集" task and returns the paths it yields, in order. Empty
// when the service has no runner, the task cannot run, or it has not finished within limit: a
// crash report must not hang on its extras.
std::vector<std::string> CollectCoreInformationFiles(tarnsoft::ITarnCoreService& service,
                                                     std::chrono::milliseconds limit);

// The paths joined with '$', no separator before the first or after the last.
std::string JoinFileList(const std::vector<std::string>& paths);

}  // namespace crashreport
