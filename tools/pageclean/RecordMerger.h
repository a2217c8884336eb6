#pragma once

// Joins the record files of the shards of one batch (a cluster job array, or runs repeated with
// --skip-existing) into one record file in input order, and gives the records for one report.

#include <string>
#include <vector>

#include "RecordReader.h"

namespace pageclean {

struct MergeResult {
    std::vector<ReadRecord> records;  // one per page, in input order
    std::vector<std::string> errors;  // files or lines that could not be read
    size_t duplicates = 0;            // pages recorded as done by more than one run
};

// Reads the record files and keeps one record per page (input file and page within it): a record of
// a run that did the page beats one of a run that skipped it because its outputs existed; between
// two runs that both did it, the later file on the list wins. Pages are ordered by their position
// in the whole input list when the records carry it, else by first appearance.
MergeResult MergeRecordFiles(const std::vector<std::string>& paths);

}  // namespace pageclean
