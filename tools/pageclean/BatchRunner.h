#pragma once

// Runs a batch: reads each input file, analyses or cleans its pages on a pool of worker threads
// (one set of algorithm objects per page and thread), writes outputs, records in input order,
// pictures and the report, shows progress and answers the exit status.

#include <atomic>
#include <cstdio>

#include "CommandLine.h"

namespace pageclean {

class BatchRunner {
public:
    explicit BatchRunner(const Options& options, std::FILE* messages = stderr);

    // 0 every page done, 1 some pages or inputs failed, 2 nothing could be done.
    int Run();

    // Asks a running batch to stop after the pages in hand (e.g. on SIGINT).
    static void RequestStop();

private:
    const Options& options_;
    std::FILE* messages_;
    static std::atomic<bool> stopRequested_;
};

}  // namespace pageclean
