#pragma once

// Command line and output rows shared by the per-tool timing programs of bench/:
//
//   <program> [--warmup N] [--runs N] page.png...
//
// prints one tab-separated row per page: file, "ok" or "none" (no angle found), the angle in
// degrees (positive = text lines descending to the right) and the median time in milliseconds.
// Lines starting with '#' are remarks (thread settings and the like) for a person to read.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct TimingArguments {
    int warmupRuns = 2;
    int timedRuns = 15;
    std::vector<std::string> files;
};

// False, with a message in error, for an unknown option, a bad count or no file.
inline bool ParseTimingArguments(int argc, char** argv, TimingArguments& arguments, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--warmup" || arg == "--runs") {
            if (i + 1 >= argc) {
                error = arg + " needs a count";
                return false;
            }
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < (arg == "--runs" ? 1 : 0) || value > 10000) {
                error = "bad count for " + arg;
                return false;
            }
            (arg == "--runs" ? arguments.timedRuns : arguments.warmupRuns) = static_cast<int>(value);
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            arguments.files.push_back(arg);
        }
    }
    if (arguments.files.empty()) {
        error = "no page file given";
        return false;
    }
    return true;
}

inline void PrintTimingRow(const std::string& file, bool found, double angleDegrees,
                           double medianMilliseconds) {
    std::printf("%s\t%s\t%.4f\t%.3f\n", file.c_str(), found ? "ok" : "none", angleDegrees,
                medianMilliseconds);
    std::fflush(stdout);
}
