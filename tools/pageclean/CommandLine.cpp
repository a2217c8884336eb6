#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "PageDetector.h"

namespace pageclean {
namespace {

constexpr int kMostJobs = 1024;

bool ParseInt(const std::string& text, int lowest, int highest, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < lowest || parsed > highest) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseShard(const std::string& text, int& shard, int& count) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    return ParseInt(text.substr(0, slash), 1, 1000000, shard) &&
           ParseInt(text.substr(slash + 1), 1, 1000000, count) && shard <= count;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

std::string UsageText() {
    std::string detectors;
    for (const auto& d : AllDetectors()) detectors += (detectors.empty() ? "" : ", ") + d->Name();
    return "usage: pageclean analyse PAGE... [--json FILE] [--annotate DIR] [--report DIR] [--only LIST]\n"
           "       pageclean clean PAGE... --out DIR [--deskew] [--borders] [--holes] [--specks] [--marks]\n"
           "                 [--stamps] [--noise] [--split] [--crop] [--all] [--format png|tif|jpg|pnm] "
           "[--json "
           "FILE]\n"
           "                 [--annotate DIR] [--report DIR]\n"
           "       pageclean merge RECORDS... [--json FILE] [--report DIR]\n"
           "\n"
           "PAGE is an image file (PNG, TIFF incl. multi-page, JPEG, BMP, PNM, WebP), a folder (searched\n"
           "recursively) or @LIST, a text file with one path per line.\n"
           "\n"
           "analyse   runs the detectors on every page and writes one JSON record per page (JSON Lines).\n"
           "clean     edits the pages as asked and writes them to --out; inputs are never overwritten.\n"
           "merge     joins the record files of a batch's shards into one, in input order, with one\n"
           "          report for the whole batch (one record per page; a page done beats a page skipped).\n"
           "  --deskew   turn a skewed page (two estimates agree)  --borders  fill black borders and the "
           "bed\n"
           "  --holes    fill punch holes in the margin          --specks   fill dust and blots\n"
           "  --marks    fill margin marks                       --split    cut a double-page scan in two\n"
           "  --stamps   erase red stamps (colour pages)         --noise    fill noise around the layout\n"
           "  --crop     cut the page to the sheet when a dark scanner bed lies round it\n"
           "  --all      all of the above but --crop\n"
           "  Text, pictures, rulings and page numbers are never erased; fills take the paper's colour.\n"
           "\n"
           "common options:\n"
           "  --json FILE      page records as JSON Lines (FILE '-' = standard output)\n"
           "  --annotate DIR   a reduced picture of each page with the findings drawn on it\n"
           "  --report DIR     a static HTML report of the batch (DIR/index.html)\n"
           "  --jobs N         pages processed in parallel (default: one per processor)\n"
           "  --shard K/N      process only the K-th of N slices of the input list (for clusters)\n"
           "  --only LIST      analyse: run only these detectors (" +
           detectors +
           ")\n"
           "  --skip-existing  leave pages whose output files are all present (to finish a killed batch)\n"
           "  --quiet          no progress output\n"
           "\n"
           "exit status: 0 every page done, 1 some pages failed, 2 bad usage or nothing to do\n";
}

bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    options = Options();
    if (arguments.empty()) {
        error = "no command given";
        return false;
    }
    const std::string& command = arguments[0];
    if (command == "analyse" || command == "analyze") {
        options.command = Command::Analyse;
    } else if (command == "clean") {
        options.command = Command::Clean;
    } else if (command == "merge") {
        options.command = Command::Merge;
    } else if (command == "help" || command == "--help" || command == "-h") {
        options.command = Command::Help;
        return true;
    } else if (command == "--version") {
        options.command = Command::Version;
        return true;
    } else {
        error = "unknown command '" + command + "' (expected analyse, clean or merge)";
        return false;
    }

    bool inputsOnly = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (inputsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            inputsOnly = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.command = Command::Help;
            return true;
        }
        bool* flag = nullptr;
        if (arg == "--deskew")
            flag = &options.clean.deskew;
        else if (arg == "--borders")
            flag = &options.clean.borders;
        else if (arg == "--holes")
            flag = &options.clean.holes;
        else if (arg == "--specks")
            flag = &options.clean.specks;
        else if (arg == "--marks")
            flag = &options.clean.marks;
        else if (arg == "--split")
            flag = &options.clean.split;
        else if (arg == "--stamps")
            flag = &options.clean.stamps;
        else if (arg == "--noise")
            flag = &options.clean.noise;
        else if (arg == "--crop")
            flag = &options.clean.crop;
        else if (arg == "--quiet" || arg == "-q")
            flag = &options.quiet;
        else if (arg == "--skip-existing")
            flag = &options.skipExisting;
        if (flag) {
            if (options.command != Command::Clean && flag != &options.quiet &&
                flag != &options.skipExisting) {
                error = arg + " is an option of clean";
                return false;
            }
            *flag = true;
            continue;
        }
        if (arg == "--all") {
            if (options.command != Command::Clean) {
                error = "--all is an option of clean";
                return false;
            }
            options.clean.deskew = options.clean.borders = options.clean.holes = options.clean.specks =
                options.clean.marks = options.clean.split = options.clean.stamps = options.clean.noise = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = arg == "--json" || arg == "--annotate" || arg == "--report" || arg == "--out" ||
                            arg == "--jobs" || arg == "--shard" || arg == "--format" || arg == "--only"
                        ? arg + " needs a value"
                        : "unknown option " + arg;
            return false;
        }
        const std::string& value = arguments[i + 1];
        if (arg == "--json")
            options.jsonPath = value;
        else if (arg == "--annotate")
            options.annotateDir = value;
        else if (arg == "--report")
            options.reportDir = value;
        else if (arg == "--out")
            options.outDir = value;
        else if (arg == "--jobs") {
            if (!ParseInt(value, 1, kMostJobs, options.jobs)) {
                error =
                    "--jobs wants a number from 1 to " + std::to_string(kMostJobs) + ", got '" + value + "'";
                return false;
            }
        } else if (arg == "--shard") {
            if (!ParseShard(value, options.shard, options.shardCount)) {
                error = "--shard wants K/N with 1 <= K <= N, got '" + value + "'";
                return false;
            }
        } else if (arg == "--format") {
            if (value != "png" && value != "tif" && value != "tiff" && value != "jpg" && value != "jpeg" &&
                value != "pnm") {
                error = "--format wants png, tif, jpg or pnm, got '" + value + "'";
                return false;
            }
            options.format = value == "tiff" ? "tif" : value == "jpeg" ? "jpg" : value;
        } else if (arg == "--only") {
            if (options.command != Command::Analyse) {
                error = "--only is an option of analyse";
                return false;
            }
            for (const auto& name : SplitList(value)) {
                if (!FindDetector(name)) {
                    error = "--only: no detector called '" + name + "'";
                    return false;
                }
                options.detectors.push_back(name);
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
        ++i;
    }

    if (options.command == Command::Merge) {
        if (options.inputs.empty()) {
            error = "merge needs the record files to join";
            return false;
        }
        if (options.jsonPath.empty() && options.reportDir.empty()) {
            error = "merge needs --json FILE or --report DIR";
            return false;
        }
        if (!options.outDir.empty() || !options.annotateDir.empty() || !options.format.empty() ||
            !options.detectors.empty() || options.clean.Any() || options.jobs != 0 ||
            options.shardCount != 1 || options.skipExisting) {
            error = "merge takes record files, --json FILE, --report DIR and --quiet only";
            return false;
        }
        return true;
    }
    if (options.inputs.empty()) {
        error = "no pages given";
        return false;
    }
    if (options.skipExisting && options.outDir.empty() && options.annotateDir.empty() &&
        options.reportDir.empty()) {
        error = "--skip-existing needs output files to look for (--out, --annotate or --report)";
        return false;
    }
    if (options.command == Command::Clean) {
        if (options.outDir.empty()) {
            error = "clean needs --out DIR";
            return false;
        }
        if (!options.clean.Any()) {
            error =
                "clean needs at least one edit (--deskew, --borders, --holes, --specks, --marks, --stamps, "
                "--noise, --split or --all)";
            return false;
        }
    } else if (!options.outDir.empty() || !options.format.empty()) {
        error = "--out and --format are options of clean";
        return false;
    }
    return true;
}

}  // namespace pageclean
