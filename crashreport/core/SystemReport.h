#pragma once

// What a support engineer wants beside a Linux crash dump, gathered without running any
// program: the kernel and distribution, processor, memory, load, free disk, the user and the
// host, and the tails of the host's recent log files.

#include <string>
#include <vector>

#include "core/TarnSoftCore.h"

namespace tarnsoft {

// The system description as text.
std::string DescribeSystem();

// Files matched by the patterns ("/var/log/app/*.log", or plain paths), changed within
// maxAgeDays, sorted by path.
std::vector<std::string> RecentLogFiles(const std::vector<std::string>& patterns, int maxAgeDays);

// Writes system.txt and a copy of the last bytes of each recent log into settings.outputFolder;
// returns the paths written (system.txt first).
std::vector<std::string> WriteSystemReport(const CollectionSettings& settings);

}  // namespace tarnsoft
