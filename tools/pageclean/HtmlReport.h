#pragma once

// A static HTML report of a batch, for people who review scans by looking: a summary on top,
// then one row per page (failures first, then the pages clean flagged for review) with its
// annotated thumbnail linking to the full picture, its findings and the time of each detector.
// For clean, each row also shows the cleaned page beside the original and a picture of what was
// erased, and lists per kind what was erased and what was kept with its reason. No server and
// no script: it opens from disk.

#include <filesystem>
#include <string>
#include <vector>

#include "PageFindings.h"

namespace pageclean {

struct BatchSummary {
    std::string command;  // "analyse" or "clean"
    size_t pages = 0;
    size_t failed = 0;
    double seconds = 0.0;  // wall time of the batch
    int jobs = 1;
};

// Relative paths (below the report folder) of a page's pictures.
std::string ReportPictureName(const PageRecord& record);    // pages/<stem>.png
std::string ReportThumbnailName(const PageRecord& record);  // thumbs/<stem>.jpg
std::string ReportCleanedName(const PageRecord& record);    // thumbs/<stem>-cleaned.jpg (clean)
std::string ReportErasedName(const PageRecord& record);     // pages/<stem>-erased.png (clean)

// The report's index.html text.
std::string RenderReport(const std::vector<PageRecord>& records, const BatchSummary& summary);

std::string HtmlEscape(const std::string& text);

// Name of a page's outputs: the stem, plus "-pN" (1-based) for pages of multi-page files.
std::string PageStem(const PageRecord& record);

}  // namespace pageclean
