/*
 * Joins record lines from several files into one record per page, keyed by input file and
 * zero-based page index. Unreadable files and lines that ParseRecordLine rejects become error
 * messages and are passed over, never stopping the merge. A page's first record fixes its slot;
 * later records may replace what the slot holds, and the list is finally ordered by item and page.
 */
#include "RecordMerger.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <utility>

namespace pageclean {

MergeResult MergeRecordFiles(const std::vector<std::string>& paths) {
    MergeResult result;
    // Key: input file and page; value: index into result.records.
    std::map<std::pair<std::string, int>, size_t> byPage;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            result.errors.push_back("cannot read " + path);
            continue;
        }
        std::string line;
        size_t lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            if (line.empty()) continue;
            ReadRecord read;
            std::string error;
            if (!ParseRecordLine(line, read, error)) {
                result.errors.push_back(path + ":" + std::to_string(lineNumber) + ": " + error);
                continue;
            }
            const auto key = std::make_pair(read.record.input, read.record.pageIndex);
            const auto found = byPage.find(key);
            if (found == byPage.end()) {
                byPage.emplace(key, result.records.size());
                result.records.push_back(std::move(read));
                continue;
            }
            ReadRecord& kept = result.records[found->second];
            // A skipped record never displaces anything. A done record replaces a skipped one
            // silently and replaces a done one as a counted duplicate, so the later line wins.
            if (read.skipped) continue;
            if (!kept.skipped) ++result.duplicates;
            kept = std::move(read);
        }
    }
    // Stable, so records with equal item and page keep their first-appearance order.
    std::stable_sort(result.records.begin(), result.records.end(),
                     [](const ReadRecord& a, const ReadRecord& b) {
                         if (a.record.item != b.record.item) return a.record.item < b.record.item;
                         return a.record.pageIndex < b.record.pageIndex;
                     });
    return result;
}

}  // namespace pageclean
