#pragma once

// What a killed run leaves behind, swept at a later start: partial archives in the folders
// archives are written to, and scratch folders in the temporary folder. Only the tool's own
// names are touched, only entries of this user, and only those unchanged for longer than maxAge,
// so a report another copy of the tool is writing right now is left alone.

#include <chrono>
#include <string>
#include <vector>

namespace crashreport {

// How long a leftover is kept before it counts as abandoned.
constexpr std::chrono::hours kLeftoverAge{24};

// Removes the leftovers; returns how many entries were removed. Empty folder texts are skipped.
int SweepLeftovers(const std::vector<std::string>& archiveFolders, const std::string& tempFolder,
                   std::chrono::seconds maxAge = kLeftoverAge);

}  // namespace crashreport
