#pragma once

// `pageclean merge`: the record files of a batch's shards joined into one, in input order, with one
// report for the whole batch.

#include <cstdio>
#include <string>
#include <vector>

namespace pageclean {

struct MergeOptions {
    std::vector<std::string> recordFiles;
    std::string jsonPath;   // the joined records; "-" for standard output
    std::string reportDir;  // empty: no report
    bool quiet = false;
};

// Exit status: 0 when every record was read and written, 1 when a file or line could not be read
// or pages failed in the batch, 2 when the outputs could not be written.
int RunMerge(const MergeOptions& options, std::FILE* messages);

}  // namespace pageclean
