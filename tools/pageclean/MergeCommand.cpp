/*
 * Joins shard record files into one batch output. RunMerge takes the records MergeRecordFiles
 * returns in merged order, prints its errors and how many pages came from more than one run,
 * writes the joined lines and, when asked, an HTML report of the same records, then chooses the
 * exit status.
 */
#include "MergeCommand.h"

#include <filesystem>

#include "HtmlReport.h"
#include "OutputFile.h"
#include "RecordMerger.h"

namespace pageclean {

int RunMerge(const MergeOptions& options, std::FILE* messages) {
    const MergeResult merged = MergeRecordFiles(options.recordFiles);
    for (const auto& error : merged.errors) std::fprintf(messages, "pageclean: %s\n", error.c_str());
    if (merged.duplicates > 0)
        std::fprintf(messages,
                     "pageclean: %zu pages were done by more than one run; the last record is kept\n",
                     merged.duplicates);

    std::string joined;
    std::vector<PageRecord> records;
    size_t failed = 0;
    for (const auto& read : merged.records) {
        // Each line is written as it was read, not rebuilt from the parsed record, and ends with a
        // newline.
        joined += read.line + '\n';
        records.push_back(read.record);
        failed += read.record.Failed() ? 1 : 0;
    }

    std::string error;
    // An empty jsonPath writes no joined file.
    if (options.jsonPath == "-") {
        std::fwrite(joined.data(), 1, joined.size(), stdout);
    } else if (!options.jsonPath.empty() && !WriteFileAtomically(options.jsonPath, joined, error)) {
        std::fprintf(messages, "pageclean: %s\n", error.c_str());
        return 2;
    }
    if (!options.reportDir.empty()) {
        // The report's summary carries only the page and failure counts.
        BatchSummary summary;
        summary.command = "merged batch";
        summary.pages = records.size();
        summary.failed = failed;
        const std::filesystem::path index = std::filesystem::path(options.reportDir) / "index.html";
        std::error_code ec;
        std::filesystem::create_directories(options.reportDir, ec);
        if (!WriteFileAtomically(index, RenderReport(records, summary), error)) {
            std::fprintf(messages, "pageclean: %s\n", error.c_str());
            return 2;
        }
        if (!options.quiet) std::fprintf(messages, "pageclean: report %s\n", index.string().c_str());
    }
    if (!options.quiet)
        std::fprintf(messages, "pageclean: merged %zu pages from %zu record files, %zu failed\n",
                     records.size(), options.recordFiles.size(), failed);
    // Duplicates alone leave the status at 0; read errors or any failed page give 1.
    return merged.errors.empty() && failed == 0 ? 0 : 1;
}

}  // namespace pageclean
