// pageclean: finds what does not belong on scanned archive pages (black borders, punch holes,
// specks, margin marks, skew, the gutter of double-page scans, tables) and cleans the pages.
// Run `pageclean --help` for the commands.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <Algorithm.h>

#include "BatchRunner.h"
#include "CommandLine.h"
#include "MergeCommand.h"
#include "PageAllocator.h"

namespace {

extern "C" void OnInterrupt(int signal) { pageclean::BatchRunner::Interrupt(signal); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    pageclean::Options options;
    std::string error;
    if (!pageclean::ParseCommandLine(arguments, options, error)) {
        std::fprintf(stderr, "pageclean: %s\n\n%s", error.c_str(),
                     pageclean::UsageText(options.command).c_str());
        return 2;
    }
    if (options.command == pageclean::Command::Help) {
        std::fputs(pageclean::UsageText(options.helpTopic).c_str(), stdout);
        return 0;
    }
    if (options.command == pageclean::Command::Version) {
        std::printf("pageclean %s\n", PAGECLEAN_VERSION);
        return 0;
    }
    if (options.command == pageclean::Command::Merge) {
        pageclean::MergeOptions merge;
        merge.recordFiles = options.inputs;
        merge.jsonPath = options.jsonPath;
        merge.reportDir = options.reportDir;
        merge.quiet = options.quiet;
        return pageclean::RunMerge(merge, stderr);
    }
    pageclean::KeepPageBuffersOnHeap();
    // The first interrupt finishes the pages in hand and writes what was done; the second stops
    // at once and removes the files still being written.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return pageclean::BatchRunner(options).Run();
}
