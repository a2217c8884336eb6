#pragma once

// The command line of pageclean, read into options without touching any file. Every option is
// declared once, in a table (name, value, help line, the commands it belongs to and the field it
// sets); the parser and the help texts are both made from that table.

#include <functional>
#include <string>
#include <vector>

#include "PageCleaner.h"

namespace pageclean {

enum class Command { Analyse, Clean, Merge, Help, Version };

struct Options {
    Command command = Command::Help;
    Command helpTopic = Command::Help;   // help: the command whose options to show (Help: all)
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
    bool quiet = false;         // only errors on standard error
    bool skipExisting = false;  // leave pages whose outputs are all present
};

// One row of the option table.
struct OptionSpec {
    std::string name;               // "--json"
    std::string shortName;          // "-q", or empty
    std::string value;              // what follows it ("FILE"), empty for a switch
    std::string help;               // one line
    std::vector<Command> commands;  // the commands that take it
    bool edit = false;              // one of clean's edits (at least one is needed)
    // Sets the field from the value (a switch gets ""); false with the reason for a bad value.
    std::function<bool(Options&, const std::string& value, std::string& error)> set;
};

// Every option, in the order help lists them.
const std::vector<OptionSpec>& OptionTable();

// False with a one-line reason on bad usage. arguments excludes the program name.
bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The general help (topic Help) or one command's: its usage line and its options, one line each.
std::string UsageText(Command topic = Command::Help);

}  // namespace pageclean
