/*
 * Parses pageclean's arguments into Options and builds its help texts, both from one table of
 * OptionSpec rows that MakeTable makes once and OptionTable serves. ParseCommandLine resets
 * Options, reads the first argument as the command, and walks the rest. Plain words and everything
 * after "--" become inputs. Every other argument is looked up in the table, checked against the
 * command, and handed with its value to the row's setter, which reports a one-line reason on a bad
 * value. After the loop it checks each command's requirements, and UsageText lists a command's
 * rows in two aligned columns.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "OutputKind.h"
#include "PageDetector.h"

namespace pageclean {
namespace {

// Highest value --jobs accepts.
constexpr int kMostJobs = 1024;
// Highest K and N accepted by --shard K/N.
constexpr int kMostShards = 1000000;
// Spaces before each option line in a command's help.
constexpr size_t kHelpIndent = 2;
// Least number of spaces between the widest left column and its help text.
constexpr size_t kHelpGap = 2;

// Accepts only 1 to 9 decimal digits, with no sign or spaces, so strtol cannot overflow an int.
// Leading zeros pass, so "007" gives 7. value is written only on success, so a failed call leaves
// the field as it was.
bool ParseInt(const std::string& text, int lowest, int highest, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < lowest || parsed > highest) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Splits at commas and drops empty pieces: "a,,b," gives {a, b}, and "" or "," gives nothing.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& items, const std::string& last = " or ") {
    // The last separator goes before the final item only: {a, b} gives "a or b", one item gives
    // just that item, and none gives "".
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return text;
}

// Uses ", " as the last separator too, so every name is separated by a comma.
std::string DetectorNames() {
    std::vector<std::string> names;
    for (const auto& d : AllDetectors()) names.push_back(d->Name());
    return Alternatives(names, ", ");
}

using Setter = std::function<bool(Options&, const std::string&, std::string&)>;

// Builds a setter that ignores its value and turns the Options flag on, so repeating the switch
// changes nothing.
Setter Switch(bool Options::*field) {
    return [field](Options& options, const std::string&, std::string&) {
        options.*field = true;
        return true;
    };
}

// Like Switch, but for one of the edit flags in options.clean.
Setter Edit(bool CleanOptions::*field) {
    return [field](Options& options, const std::string&, std::string&) {
        options.clean.*field = true;
        return true;
    };
}

// Copies the value into the field; a repeated option keeps the last value given.
Setter Text(std::string Options::*field) {
    return [field](Options& options, const std::string& value, std::string&) {
        options.*field = value;
        return true;
    };
}

// A failed parse leaves jobs at 0, but the false return stops the parse anyway.
bool SetJobs(Options& options, const std::string& value, std::string& error) {
    if (ParseInt(value, 1, kMostJobs, options.jobs)) return true;
    error = "--jobs wants a number from 1 to " + std::to_string(kMostJobs) + ", got '" + value + "'";
    return false;
}

// Only the first slash splits, so "1/2/3" fails because "2/3" is not all digits. "2/5" passes and
// "3/2" fails the K <= N test. shard may already be written when the N part is rejected.
bool SetShard(Options& options, const std::string& value, std::string& error) {
    const auto slash = value.find('/');
    if (slash != std::string::npos && ParseInt(value.substr(0, slash), 1, kMostShards, options.shard) &&
        ParseInt(value.substr(slash + 1), 1, kMostShards, options.shardCount) &&
        options.shard <= options.shardCount)
        return true;
    error = "--shard wants K/N with 1 <= K <= N, got '" + value + "'";
    return false;
}

bool SetFormat(Options& options, const std::string& value, std::string& error) {
    // "tiff" and "jpeg" are folded to the short names before the lookup, so the stored format is
    // always the short one.
    const std::string format = value == "tiff" ? "tif" : value == "jpeg" ? "jpg" : value;
    const auto& containers = OutputContainers();
    if (std::find(containers.begin(), containers.end(), format) == containers.end()) {
        error = "--format wants " + Alternatives(containers) + ", got '" + value + "'";
        return false;
    }
    options.format = format;
    return true;
}

// Names are appended, so repeated --only options add up. An empty list adds nothing and leaves
// detectors empty.
bool SetDetectors(Options& options, const std::string& value, std::string& error) {
    for (const auto& name : SplitList(value)) {
        if (!FindDetector(name)) {
            error = "--only: no detector called '" + name + "' (there are " + DetectorNames() + ")";
            return false;
        }
        options.detectors.push_back(name);
    }
    return true;
}

// Sets eight flags but not crop, matching the help line of --all.
bool SetAllEdits(Options& options, const std::string&, std::string&) {
    CleanOptions& c = options.clean;
    c.deskew = c.borders = c.holes = c.specks = c.marks = c.split = c.stamps = c.noise = true;
    return true;
}

// "png|tif|jpg|pnm"
std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : separator) + items[i];
    return text;
}

// Row order is both the order help lists options and the order FindOption searches. Only --help
// has no setter, and ParseCommandLine reads that as a request for help.
std::vector<OptionSpec> MakeTable() {
    const std::vector<Command> clean = {Command::Clean};
    const std::vector<Command> pages = {Command::Analyse, Command::Clean};
    const std::vector<Command> all = {Command::Analyse, Command::Clean, Command::Merge};
    // name, short, value, help, commands, edit, the field it sets
    return {
        {"--out", "", "DIR", "where the cleaned pages go (needed; never an input's folder)", clean, false,
         Text(&Options::outDir)},
        {"--deskew", "", "", "turn a skewed page (two estimates agree; below 0.05 degrees it is left)", clean,
         true, Edit(&CleanOptions::deskew)},
        {"--borders", "", "", "fill black borders and the scanner bed", clean, true,
         Edit(&CleanOptions::borders)},
        {"--holes", "", "", "fill punch holes in the margin", clean, true, Edit(&CleanOptions::holes)},
        {"--specks", "", "", "fill dust and blots", clean, true, Edit(&CleanOptions::specks)},
        {"--marks", "", "", "fill margin marks", clean, true, Edit(&CleanOptions::marks)},
        {"--stamps", "", "", "erase red stamps (colour pages); the text under them stays", clean, true,
         Edit(&CleanOptions::stamps)},
        {"--noise", "", "", "fill noise around the layout", clean, true, Edit(&CleanOptions::noise)},
        {"--split", "", "", "cut a double-page scan at its gutter into NAME-left and NAME-right", clean, true,
         Edit(&CleanOptions::split)},
        {"--crop", "", "", "cut the page to the sheet when a dark scanner bed lies round it", clean, true,
         Edit(&CleanOptions::crop)},
        {"--all", "", "", "every edit above but --crop", clean, true, SetAllEdits},
        {"--format", "", Joined(OutputContainers(), "|"),
         "container of the cleaned pages (default: the input's); depth and resolution are kept", clean, false,
         SetFormat},
        {"--only",
         "",
         "LIST",
         "run only these detectors: " + DetectorNames(),
         {Command::Analyse},
         false,
         SetDetectors},
        {"--json", "", "FILE", "page records as JSON Lines (FILE '-' = standard output)", all, false,
         Text(&Options::jsonPath)},
        {"--annotate", "", "DIR", "a reduced picture of each page with the findings drawn on it", pages,
         false, Text(&Options::annotateDir)},
        {"--report", "", "DIR", "a static HTML report of the batch (DIR/index.html)", all, false,
         Text(&Options::reportDir)},
        {"--jobs", "", "N", "pages processed in parallel (default: one per processor)", pages, false,
         SetJobs},
        {"--shard", "", "K/N", "process only the K-th of N slices of the input list (for clusters)", pages,
         false, SetShard},
        {"--skip-existing", "", "",
         "leave pages whose output files are all present (finishes a killed batch)", pages, false,
         Switch(&Options::skipExisting)},
        {"--quiet", "-q", "", "print nothing but errors (no progress, no summary)", all, false,
         Switch(&Options::quiet)},
        {"--help", "-h", "", "show the options of the command", all, false, nullptr},
    };
}

// Returns a pointer into the static table, which stays valid for the rest of the program.
const OptionSpec* FindOption(const std::string& name) {
    for (const auto& option : OptionTable())
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) return &option;
    return nullptr;
}

// True if command appears in the row's command list.
bool BelongsTo(const OptionSpec& option, Command command) {
    return std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
}

// Any command but Analyse and Clean is named "merge". Callers pass only those three.
std::string CommandName(Command command) {
    return command == Command::Analyse ? "analyse" : command == Command::Clean ? "clean" : "merge";
}

// Joins with " or ": {Analyse, Clean} gives "analyse or clean".
std::string CommandNames(const std::vector<Command>& commands) {
    std::vector<std::string> names;
    for (Command command : commands) names.push_back(CommandName(command));
    return Alternatives(names);
}

// Collects the rows flagged as edits, in table order from --deskew to --all, for clean's error
// message.
std::string EditNames() {
    std::vector<std::string> names;
    for (const auto& option : OptionTable())
        if (option.edit) names.push_back(option.name);
    return Alternatives(names);
}

// Both spellings map to Analyse. On an unknown name, command is left unchanged.
bool CommandNamed(const std::string& name, Command& command) {
    if (name == "analyse" || name == "analyze") {
        command = Command::Analyse;
        return true;
    }
    if (name == "clean") {
        command = Command::Clean;
        return true;
    }
    if (name == "merge") {
        command = Command::Merge;
        return true;
    }
    return false;
}

const char* const kPages =
    "PAGE is an image file (PNG, TIFF incl. multi-page, JPEG, BMP, PNM, WebP), a folder (searched\n"
    "recursively) or @LIST, a text file with one path per line.\n";

// What every edit of clean answers to.
const char* const kContentIsKept =
    "Text, pictures, rulings and page numbers are never erased; fills take the paper's colour.\n";

// Printed at the end of every help text.
const char* const kExitStatus =
    "exit status: 0 every page done, 1 some pages failed or the batch was stopped, 2 bad usage,\n"
    "nothing to do, or outputs that would overwrite an input\n";

// As with CommandName, anything but Analyse or Clean gets merge's line. Summary and Reads below
// follow the same pattern.
std::string Synopsis(Command command) {
    return command == Command::Analyse ? "pageclean analyse PAGE... [OPTION...]"
           : command == Command::Clean ? "pageclean clean PAGE... --out DIR EDIT... [OPTION...]"
                                       : "pageclean merge RECORDS... (--json FILE | --report DIR) [--quiet]";
}

std::string Summary(Command command) {
    return command == Command::Analyse ? "runs the detectors on every page: one JSON record per page"
           : command == Command::Clean ? "cleans the pages into --out, keeping depth, compression, resolution"
                                       : "joins the records of a batch's shards, in input order, into one";
}

// What a command reads: pages, or for merge the record files.
const char* Reads(Command command) {
    return command == Command::Merge
               ? "RECORDS are JSON Lines files written by analyse or clean with --json.\n"
               : kPages;
}

}  // namespace

// Built on the first call; later calls return the same table.
const std::vector<OptionSpec>& OptionTable() {
    static const std::vector<OptionSpec> table = MakeTable();
    return table;
}

std::string UsageText(Command topic) {
    // Help and Version get the general text listing all three commands.
    if (topic != Command::Analyse && topic != Command::Clean && topic != Command::Merge) {
        return "usage: " + Synopsis(Command::Analyse) + "\n       " + Synopsis(Command::Clean) + "\n       " +
               Synopsis(Command::Merge) +
               "\n       pageclean help [COMMAND]\n       pageclean --version\n\n" + kPages +
               "\ncommands:\n  analyse   " + Summary(Command::Analyse) + "\n  clean     " +
               Summary(Command::Clean) + "\n  merge     " + Summary(Command::Merge) +
               "\n\n`pageclean help COMMAND` or `pageclean COMMAND --help` lists the options of a "
               "command.\n\n" +
               kExitStatus;
    }
    std::vector<std::pair<std::string, std::string>> lines;
    // Widest left column among this command's rows, used to align every help text.
    size_t width = 0;
    for (const auto& option : OptionTable()) {
        if (!BelongsTo(option, topic)) continue;
        std::string left = option.name;
        if (!option.shortName.empty()) left = option.shortName + ", " + left;
        if (!option.value.empty()) left += " " + option.value;
        // For example, if the widest left part has 15 characters and this one is "--out DIR" (9),
        // its padding is 15 - 9 + 2 = 8 spaces. Every help text then starts 2 + 15 + 2 = 19
        // characters in.
        width = std::max(width, left.size());
        lines.emplace_back(left, option.help);
    }
    std::string text = "usage: " + Synopsis(topic) + "\n\n" + CommandName(topic) + ": " + Summary(topic) +
                       ".\n\n" + Reads(topic) + "\noptions:\n";
    for (const auto& [left, help] : lines)
        text += std::string(kHelpIndent, ' ') + left + std::string(width - left.size() + kHelpGap, ' ') +
                help + "\n";
    // Only clean's help gets the note on what its edits keep.
    if (topic == Command::Clean) text += "\n" + std::string(kContentIsKept);
    return text + "\n" + kExitStatus;
}

bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    // Resets all fields, so nothing from an earlier call survives.
    options = Options();
    if (arguments.empty()) {
        error = "no command given";
        return false;
    }
    const std::string& command = arguments[0];
    if (command == "help" || command == "--help" || command == "-h") {
        options.command = Command::Help;
        // "help" alone keeps topic Help and shows the general text. Arguments after the topic are
        // ignored.
        if (arguments.size() > 1 && !CommandNamed(arguments[1], options.helpTopic)) {
            error = "no command called '" + arguments[1] + "' (there are analyse, clean and merge)";
            return false;
        }
        return true;
    }
    if (command == "--version") {
        options.command = Command::Version;
        return true;
    }
    if (!CommandNamed(command, options.command)) {
        error = "unknown command '" + command + "' (expected analyse, clean, merge or help)";
        return false;
    }

    bool inputsOnly = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // A lone "-" counts as an input, as does anything not starting with '-'.
        if (inputsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            inputsOnly = true;
            continue;
        }
        const OptionSpec* option = FindOption(arg);
        if (!option) {
            error = "unknown option " + arg;
            return false;
        }
        // --help anywhere after the command ends the parse at once. Later arguments, even unknown
        // ones, are not checked, and topic becomes the current command.
        if (!option->set) {  // --help
            options.helpTopic = options.command;
            options.command = Command::Help;
            return true;
        }
        if (!BelongsTo(*option, options.command)) {
            error = arg + " is an option of " + CommandNames(option->commands) + ", not of " +
                    CommandName(options.command);
            return false;
        }
        std::string value;
        // The next argument is taken as the value even if it starts with '-', so "--json -" works
        // and "--out --deskew" uses "--deskew" as the folder.
        if (!option->value.empty()) {
            if (i + 1 >= arguments.size()) {
                error = arg + " needs a value (" + option->value + ")";
                return false;
            }
            value = arguments[++i];
        }
        if (!option->set(options, value, error)) return false;
    }

    // Merge returns before the page and --skip-existing checks below.
    if (options.command == Command::Merge) {
        if (options.inputs.empty()) {
            error = "merge needs the record files to join";
            return false;
        }
        if (options.jsonPath.empty() && options.reportDir.empty()) {
            error = "merge needs --json FILE or --report DIR";
            return false;
        }
        return true;
    }
    if (options.inputs.empty()) {
        error = "no pages given";
        return false;
    }
    // --json does not count here; only --out, --annotate or --report give files to look for.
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
        // Needs clean.Any() to hold, so at least one edit must be set.
        if (!options.clean.Any()) {
            error = "clean needs at least one edit (" + EditNames() + ")";
            return false;
        }
    }
    return true;
}

}  // namespace pageclean
