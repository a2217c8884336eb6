#pragma once

// The command line of pageclean, read into options without touching any file.

#include <string>
#include <vector>

#include "PageCleaner.h"

namespace pageclean {

enum class Command { Analyse, Clean, Merge, Help, Version };

struct Options {
    Command command = Command::Help;
    std::vector<std::string> inputs;     // files, folders, @manifests (merge: record files)
    std::string jsonPath;                // --json FILE ("-" = standard output)
    std::string annotateDir;             // --annotate DIR
    std::string reportDir;               // --report DIR
    std::string outDir;                  // --out DIR (clean)
    std::string format;                  // --format png|tif|jpg|pnm; empty: as the input
    std::vector<std::string> detectors;  // --only a,b (analyse); empty: all
    CleanOptions clean;
    int jobs = 0;   // 0: one per processor
    int shard = 1;  // --shard K/N
    int shardCount = 1;
    bool quiet = false;         // no progress output
    bool skipExisting = false;  // leave pages whose outputs are all present
};

// False with a one-line reason on bad usage. arguments excludes the program name.
bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error);

std::string UsageText();

}  // namespace pageclean
