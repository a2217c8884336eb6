/*
 * Turns the program's arguments into a CommandLine and builds the usage text, both driven by one
 * table of options. Each entry holds an option's name, the name of its value, its help line, the
 * commands that accept it and a setter closure that parses the text into a member through a
 * pointer to member. Parse picks the command from the first argument, fills in defaults from other
 * components' constants, then walks the rest, sending each option through its setter and
 * collecting everything else as operands. Every problem is thrown as UsageError with a message for
 * the user.
 */
#include "CommandLine.h"

#include <functional>
#include <limits>

#include "AccountRules.h"
#include "HttpLimits.h"
#include "PasswordHasher.h"
#include "StorageService.h"
#include "TokenStore.h"

namespace yundrive {

namespace {

constexpr int kMaxPort = 65535;
// The high bound for counts whose only cap is what int64_t can hold, such as --capacity and
// --max-items.
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
/// Column where the help of an option starts in the usage text.
constexpr size_t kHelpColumn = 30;

using Action = CommandLine::Action;
using UsageError = CommandLine::UsageError;

/// Decimal digits only, no sign, between `low` and `high`.
int64_t ParseCount(const std::string& option, const std::string& text, int64_t low, int64_t high) {
    // Empty text is refused; a sign, blanks or a hex prefix fail the digit check below, while
    // leading zeros pass, so "007" reads as 7.
    if (text.empty()) throw UsageError(option + " needs a number");
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw UsageError(option + " needs a whole number, not \"" + text + "\"");
        const int digit = c - '0';
        // Checks before multiplying that value * 10 + digit stays within high, so no overflow
        // happens even near INT64_MAX. With high 65535 and text 65536: at the last digit value is
        // 6553 and (65535 - 6) / 10 is 6552, so it throws; 65535 gives 6553 against 6553 and
        // passes.
        if (value > (high - digit) / 10) throw UsageError(option + " is too large: " + text);
        value = value * 10 + digit;
    }
    // When high is below the digit, (high - digit) / 10 truncates toward zero and the loop check
    // passes: with high 0 and text 5 the loop yields 5, and this line catches it.
    if (value > high) throw UsageError(option + " is too large: " + text);
    if (value < low) throw UsageError(option + " must be at least " + std::to_string(low));
    return value;
}

/// "HOST:PORT" or "[IPV6]:PORT".
void ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon separates the port, so the inner colons of a bracketed IPv6 host stay in the
    // host; colon 0 means an empty host, as in ":8080".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("--listen needs HOST:PORT, not \"" + text + "\"");
    host = text.substr(0, colon);
    // Brackets are stripped only as a pair around the whole host: "[::1]:8080" gives host ::1 and
    // port 8080.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) throw UsageError("--listen needs a host before the port");
    // An empty port fails in ParseCount as needing a number; port 0 is accepted.
    port = static_cast<int>(ParseCount("the port of --listen", text.substr(colon + 1), 0, kMaxPort));
}

/// "http://" or "https://", a host and optionally a port and a path, without a trailing "/" (one
/// is dropped) and without query, fragment, blanks or control characters.
std::string CheckPublicUrl(std::string url) {
    const bool schemeOk = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
    // Without "://" find gives npos and adding 3 wraps to 2; schemeOk is false then, so the check
    // below throws anyway.
    const size_t hostStart = url.find("://") + 3;
    if (url.size() > hostStart && url.back() == '/') url.pop_back();
    bool clean = true;
    // Each byte must be printable ASCII other than space, ?, # and %, so non-ASCII text is refused
    // as well.
    for (unsigned char c : url) clean = clean && c > 0x20 && c < 0x7f && c != '?' && c != '#' && c != '%';
    if (!schemeOk || !clean || url.size() <= hostStart || url[hostStart] == '/') {
        throw UsageError("--public-url needs an address such as https://drive.example.org, not \"" + url +
                         "\"");
    }
    return url;
}

/// Stores an option's value (empty for a flag) in the command line; throws UsageError.
using Setter = std::function<void(CommandLine&, const std::string& name, const std::string& value)>;

// The option's text goes through ParseCount with these bounds and lands in the given int64_t
// member.
Setter Count(int64_t CommandLine::*field, int64_t low, int64_t high) {
    return [field, low, high](CommandLine& line, const std::string& name, const std::string& value) {
        line.*field = ParseCount(name, value, low, high);
    };
}

// The value is copied as given, so "--realname=" sets an empty name.
Setter Text(std::string CommandLine::*field) {
    return [field](CommandLine& line, const std::string&, const std::string& value) { line.*field = value; };
}

// A flag's value is always empty and ignored; giving the flag twice changes nothing more.
Setter Flag(bool CommandLine::*field) {
    return [field](CommandLine& line, const std::string&, const std::string&) { line.*field = true; };
}

/// One option: its name, the name of its value (none for a flag), its help line, the commands
/// that take it and how it sets its field.
struct Option {
    const char* name;
    // Null marks a flag: Parse then takes no value and refuses "--name=...".
    const char* value;
    const char* help;
    // One option may serve several commands; FindOption and OptionLines both search this list.
    std::vector<Action> actions;
    Setter set;
};

const std::vector<Option>& Options() {
    // Built on the first call and kept; the order of entries is the order of the usage lines.
    // --password-stdin has a setter that does nothing, so it is accepted without effect.
    static const std::vector<Option> options = {
        {"--realname",
         "NAME",
         "the account holder's name, shown in the account record",
         {Action::AddUser},
         Text(&CommandLine::realName)},
        {"--capacity",
         "BYTES",
         "bytes the account may store (default 1073741824, 1 GiB)",
         {Action::AddUser},
         Count(&CommandLine::capacity, 0, kNoLimit)},
        {"--hash-iterations",
         "N",
         "PBKDF2 iterations of the password hash (default 150000, at least 1000; lower only for test "
         "drives)",
         {Action::AddUser},
         Count(&CommandLine::hashIterations, PasswordHasher::kMinIterations,
               std::numeric_limits<int>::max())},
        {"--password-stdin",
         nullptr,
         "read the password from standard input (always done; for scripts)",
         {Action::AddUser},
         [](CommandLine&, const std::string&, const std::string&) {}},
        {"--listen",
         "HOST:PORT",
         "address to listen on (default 127.0.0.1:8080; port 0 picks a free one)",
         {Action::Serve},
         [](CommandLine& line, const std::string&, const std::string& value) {
             // The one value sets both listenHost and listenPort.
             ParseListen(value, line.listenHost, line.listenPort);
         }},
        {"--token-lifetime",
         "SECONDS",
         "how long a login token lives (default 3600)",
         {Action::Serve},
         Count(&CommandLine::tokenLifetime, 1, CommandLine::kMaxTokenLifetime)},
        {"--public-url",
         "URL",
         "start of download addresses, e.g. https://drive.example.org (default: http:// and the listening "
         "address)",
         {Action::Serve},
         [](CommandLine& line, const std::string&, const std::string& value) {
             // What is stored is the checked URL, with one trailing slash removed where there was
             // one.
             line.publicUrl = CheckPublicUrl(value);
         }},
        {"--url-lifetime",
         "SECONDS",
         "how long a download address stays valid (default 3600)",
         {Action::Serve},
         Count(&CommandLine::urlLifetime, 1, CommandLine::kMaxTokenLifetime)},
        {"--behind-proxy",
         nullptr,
         "take the peer's address from X-Forwarded-For (only when the proxy alone reaches the server)",
         {Action::Serve},
         Flag(&CommandLine::behindProxy)},
        {"--max-connections",
         "N",
         "connections served at once (default 10000)",
         {Action::Serve},
         Count(&CommandLine::maxConnections, 1, 1000000)},
        {"--peer-share",
         "PERCENT",
         "share of --max-connections one address (IPv6: one /64) may hold (default 10)",
         {Action::Serve},
         Count(&CommandLine::peerSharePercent, 1, 100)},
        {"--max-items",
         "N",
         "folders and files one account may hold (default 1000000)",
         {Action::Serve},
         Count(&CommandLine::maxItems, 1, kNoLimit)},
        {"--max-tree-items",
         "N",
         "most items in one listing or tree answer (default 100000)",
         {Action::Serve},
         Count(&CommandLine::maxTreeItems, 1, 10000000)},
        {"--max-copy-items",
         "N",
         "most items one copy makes; larger trees are copied in parts (default 20000)",
         {Action::Serve},
         Count(&CommandLine::maxCopyItems, 1, 10000000)},
    };
    return options;
}

// Matches the name and the command, so an option of serve given to adduser is reported as unknown.
const Option* FindOption(const std::string& name, Action action) {
    for (const Option& option : Options()) {
        if (name != option.name) continue;
        for (Action taker : option.actions) {
            if (taker == action) return &option;
        }
    }
    return nullptr;
}

/// The option lines of one command's usage text.
std::string OptionLines(Action action) {
    std::string text;
    for (const Option& option : Options()) {
        bool taken = false;
        for (Action taker : option.actions) taken = taken || taker == action;
        if (!taken) continue;
        // Each option line starts with six spaces, then the name and, for a valued option, a blank
        // and the value name.
        std::string head =
            std::string("      ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // Help starts at column 30 when the head plus two spaces fits, else on the next line
        // indented 30. "      --hash-iterations N" is 25 characters and gets 5 spaces; "
        // --token-lifetime SECONDS" is 30, so its help moves down.
        head += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                               : "\n" + std::string(kHelpColumn, ' ');
        text += head + option.help + "\n";
    }
    return text;
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    CommandLine line;
    const std::string& command = arguments[0];
    // A help command returns the default line, whose action is Help, before any other argument is
    // looked at.
    if (command == "--help" || command == "-h" || command == "help") return line;
    size_t operandCount = 0;
    if (command == "init") {
        line.action = Action::Init;
        // operandCount is the exact number of positional arguments: DIR, or DIR and USER for
        // adduser.
        operandCount = 1;
    } else if (command == "adduser") {
        line.action = Action::AddUser;
        operandCount = 2;
    } else if (command == "serve") {
        line.action = Action::Serve;
        operandCount = 1;
    } else {
        throw UsageError("unknown command \"" + command + "\"");
    }

    // Defaults are set once the command is known and before options are read, so any option given
    // overrides them.
    line.capacity = AccountRules::kDefaultCapacity;
    line.hashIterations = PasswordHasher::kIterations;
    line.tokenLifetime = TokenStore::kDefaultLifetime;
    // Connection and storage limits take their defaults from default-constructed objects of those
    // types.
    const HttpLimits limits;
    line.maxConnections = static_cast<int64_t>(limits.maxConnections);
    line.peerSharePercent = limits.peerSharePercent;
    const StorageService::Settings storage;
    line.maxItems = storage.maxItems;
    line.maxTreeItems = storage.maxTreeItems;
    line.maxCopyItems = storage.maxCopyItems;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An argument not starting with "-", a lone "-" and everything after "--" is an operand.
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 1, "-") != 0) {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // --help anywhere wins, even after options have been applied, and returns without checking
        // operands.
        if (argument == "--help" || argument == "-h") {
            line.action = Action::Help;
            return line;
        }
        // With no "=", equals is npos and the whole argument is the name; in "--name=a=b" the
        // value is "a=b".
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // The table holds only long names, so any short option but -h is reported as unknown.
        const Option* option = FindOption(name, line.action);
        if (!option) throw UsageError("unknown option " + name + " for " + command);
        std::string value;
        if (option->value) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even when it starts with "-":
                // "--realname -x" sets realName to "-x".
                value = arguments[++i];
            } else {
                throw UsageError(name + " needs a value");
            }
        } else if (equals != std::string::npos) {
            throw UsageError(name + " takes no value");
        }
        // An option may be repeated; each setter overwrites its field, so the last one given wins.
        option->set(line, name, value);
    }

    // Operands are counted only after every option is read, since options may stand between them.
    if (operands.size() < operandCount) {
        throw UsageError(command + (operandCount == 1 ? " needs the data folder"
                                                      : " needs the data folder and a user name"));
    }
    if (operands.size() > operandCount)
        throw UsageError("unexpected argument \"" + operands[operandCount] + "\"");
    // operands[0] exists here, because every command that reaches this point needs at least one
    // operand.
    line.dataDirectory = operands[0];
    if (line.dataDirectory.empty()) throw UsageError("the data folder name is empty");
    // operands[1] exists for adduser, whose operandCount is 2.
    if (line.action == Action::AddUser) line.userName = operands[1];
    return line;
}

// The command descriptions are fixed text, while each command's option lines come from the same
// table Parse uses, so names and help match what Parse accepts.
std::string CommandLine::HelpText() {
    return "yundrive - a small cloud-drive server\n"
           "\n"
           "Usage:\n"
           "  yundrive init DIR\n"
           "      Create a drive in the data folder DIR (created when missing; mode 0700): the database\n"
           "      yundrive.db and the 1024-bit RSA key account_key.pem (mode 0600). Prints the public key\n"
           "      as the two client settings lines account_rsa_modulus and account_rsa_exponent.\n"
           "      Refuses a folder that already holds a drive.\n"
           "\n"
           "  yundrive adduser DIR USER [options]\n"
           "      Add the account USER. The password is the first line of standard input (asked for\n"
           "      without echo on a terminal); only a salted PBKDF2-HMAC-SHA256 hash is stored.\n" +
           OptionLines(Action::AddUser) +
           "\n"
           "  yundrive serve DIR [options]\n"
           "      Serve the drive over plain HTTP until SIGINT or SIGTERM; keep it on loopback or behind\n"
           "      a TLS proxy. Prints \"listening on HOST:PORT\" once connections are accepted and logs\n"
           "      one line per request on standard error (download addresses without their signature).\n"
           "      At start it removes what a stopped server left (partial uploads, stored files without\n"
           "      an item, unfinished copies and deletes); while another server uses the same drive,\n"
           "      only such files older than 6 hours.\n"
           "      Download addresses end with the server's restart at the latest. Listening on all\n"
           "      addresses (0.0.0.0 or ::) needs --public-url for addresses that clients can reach.\n" +
           OptionLines(Action::Serve) +
           "\n"
           "  yundrive --help\n"
           "      Show this text.\n";
}

}  // namespace yundrive
