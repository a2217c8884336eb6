#include "CommandLine.h"

#include <limits>
#include <map>

#include "AccountRules.h"
#include "TokenStore.h"

namespace yundrive {

namespace {

constexpr int kMaxPort = 65535;

using UsageError = CommandLine::UsageError;

/// Decimal digits only, no sign, at most `limit`.
int64_t ParseCount(const std::string& option, const std::string& text, int64_t limit) {
    if (text.empty()) throw UsageError(option + " needs a number");
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw UsageError(option + " needs a whole number, not \"" + text + "\"");
        const int digit = c - '0';
        if (value > (limit - digit) / 10) throw UsageError(option + " is too large: " + text);
        value = value * 10 + digit;
    }
    return value;
}

/// "HOST:PORT" or "[IPV6]:PORT".
void ParseListen(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("--listen needs HOST:PORT, not \"" + text + "\"");
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) throw UsageError("--listen needs a host before the port");
    port = static_cast<int>(ParseCount("the port of --listen", text.substr(colon + 1), kMaxPort));
}

/// "http://" or "https://", a host and optionally a port and a path, without a trailing "/" (one
/// is dropped) and without query, fragment, blanks or control characters.
std::string CheckPublicUrl(std::string url) {
    const bool schemeOk = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
    const size_t hostStart = url.find("://") + 3;
    if (url.size() > hostStart && url.back() == '/') url.pop_back();
    bool clean = true;
    for (unsigned char c : url) clean = clean && c > 0x20 && c < 0x7f && c != '?' && c != '#' && c != '%';
    if (!schemeOk || !clean || url.size() <= hostStart || url[hostStart] == '/') {
        throw UsageError("--public-url needs an address such as https://drive.example.org, not \"" + url +
                         "\"");
    }
    return url;
}

struct OptionSpec {
    bool takesValue;
    std::vector<CommandLine::Action> actions;
};

const std::map<std::string, OptionSpec>& Options() {
    using Action = CommandLine::Action;
    static const std::map<std::string, OptionSpec> options = {
        {"--realname", {true, {Action::AddUser}}},        {"--capacity", {true, {Action::AddUser}}},
        {"--password-stdin", {false, {Action::AddUser}}}, {"--listen", {true, {Action::Serve}}},
        {"--token-lifetime", {true, {Action::Serve}}},    {"--public-url", {true, {Action::Serve}}},
        {"--url-lifetime", {true, {Action::Serve}}},      {"--behind-proxy", {false, {Action::Serve}}},
    };
    return options;
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    CommandLine line;
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") return line;
    size_t operandCount = 0;
    if (command == "init") {
        line.action = Action::Init;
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

    line.capacity = AccountRules::kDefaultCapacity;
    line.tokenLifetime = TokenStore::kDefaultLifetime;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 1, "-") != 0) {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.action = Action::Help;
            return line;
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto known = Options().find(name);
        bool allowed = false;
        if (known != Options().end()) {
            for (Action action : known->second.actions) allowed = allowed || action == line.action;
        }
        if (!allowed) throw UsageError("unknown option " + name + " for " + command);
        std::string value;
        if (known->second.takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                throw UsageError(name + " needs a value");
            }
        } else if (equals != std::string::npos) {
            throw UsageError(name + " takes no value");
        }

        if (name == "--realname") {
            line.realName = value;
        } else if (name == "--capacity") {
            line.capacity = ParseCount(name, value, std::numeric_limits<int64_t>::max());
        } else if (name == "--listen") {
            ParseListen(value, line.listenHost, line.listenPort);
        } else if (name == "--token-lifetime") {
            line.tokenLifetime = ParseCount(name, value, kMaxTokenLifetime);
            if (line.tokenLifetime == 0) throw UsageError("--token-lifetime must be at least 1 second");
        } else if (name == "--url-lifetime") {
            line.urlLifetime = ParseCount(name, value, kMaxTokenLifetime);
            if (line.urlLifetime == 0) throw UsageError("--url-lifetime must be at least 1 second");
        } else if (name == "--public-url") {
            line.publicUrl = CheckPublicUrl(value);
        } else if (name == "--behind-proxy") {
            line.behindProxy = true;
        }
        // --password-stdin: the password is always read from standard input; the flag says so.
    }

    if (operands.size() < operandCount) {
        throw UsageError(command + (operandCount == 1 ? " needs the data folder"
                                                      : " needs the data folder and a user name"));
    }
    if (operands.size() > operandCount)
        throw UsageError("unexpected argument \"" + operands[operandCount] + "\"");
    line.dataDirectory = operands[0];
    if (line.dataDirectory.empty()) throw UsageError("the data folder name is empty");
    if (line.action == Action::AddUser) line.userName = operands[1];
    return line;
}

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
           "  yundrive adduser DIR USER [--realname NAME] [--capacity BYTES] [--password-stdin]\n"
           "      Add the account USER. The password is the first line of standard input (asked for\n"
           "      without echo on a terminal); only a salted PBKDF2-HMAC-SHA256 hash is stored.\n"
           "      Capacity defaults to 1073741824 bytes (1 GiB).\n"
           "\n"
           "  yundrive serve DIR [--listen HOST:PORT] [--token-lifetime SECONDS]\n"
           "                    [--public-url URL] [--url-lifetime SECONDS] [--behind-proxy]\n"
           "      Serve the drive over plain HTTP until SIGINT or SIGTERM; keep it on loopback or behind\n"
           "      a TLS proxy. Listens on 127.0.0.1:8080 unless --listen names another address; port 0\n"
           "      picks a free port. Prints\n"
           "      \"listening on HOST:PORT\" once connections are accepted and logs one line per request\n"
           "      on standard error. Login tokens live 3600 seconds unless --token-lifetime says otherwise.\n"
           "      Download addresses in answers start with --public-url (set it behind a TLS proxy, for\n"
           "      example https://drive.example.org); without it, with http:// and the request's Host.\n"
           "      They stay valid for 3600 seconds unless --url-lifetime says otherwise, and until the\n"
           "      server restarts. --behind-proxy takes the peer's address from X-Forwarded-For (for\n"
           "      the login limits and the log); use it only when the proxy alone can reach the server.\n"
           "\n"
           "  yundrive --help\n"
           "      Show this text.\n";
}

}  // namespace yundrive
