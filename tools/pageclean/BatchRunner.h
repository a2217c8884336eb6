#pragma once

// Runs a batch: reads each input file, analyses or cleans its pages on a pool of worker threads
// (one set of algorithm objects per page and thread), writes outputs, records in input order,
// pictures and the report, shows progress and answers the exit status. Before any work it
// refuses a batch that would write over one of its inputs; with --skip-existing, pages whose
// outputs are all present are left alone.

#include <atomic>
#include <cstdio>

#include "CommandLine.h"

namespace pageclean {

class BatchRunner {
public:
    explicit BatchRunner(const Options& options, std::FILE* messages = stderr);

    // 0 every page done, 1 some pages or inputs failed, 2 nothing could be done.
    int Run();

    // Asks a running batch to stop after the pages in hand.
    static void RequestStop();

    // For SIGINT and SIGTERM (safe in a signal handler): the first asks to stop after the pages
    // in hand and says so; the second ends the process at once with 128 + signal, removing the
    // output files still being written.
    static void Interrupt(int signal);

private:
    const Options& options_;
    std::FILE* messages_;
    static std::atomic<bool> stopRequested_;
    static std::atomic<int> pagesInHand_;
    static std::atomic<int> messageDescriptor_;
};

}  // namespace pageclean
