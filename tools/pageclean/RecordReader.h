#pragma once

// Reads the JSON Lines records that pageclean writes back into page records, so that the records
// of several runs (the shards of a cluster job) can be joined and reported as one batch.

#include <string>

#include "PageFindings.h"

namespace pageclean {

// One record line as read: the page record and the line's own text, kept so that a joined file
// carries every line exactly as its run wrote it.
struct ReadRecord {
    PageRecord record;
    std::string line;
    bool skipped = false;  // the run left the page alone (its outputs existed, or the file was named twice)
};

// Parses one line. False, with a message in error, when the line is not a page record.
bool ParseRecordLine(const std::string& line, ReadRecord& out, std::string& error);

}  // namespace pageclean
