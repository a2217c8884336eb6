#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace yundrive {

/// The parsed command line of the `yundrive` program:
///
///     yundrive init DIR
///     yundrive adduser DIR USER [options]
///     yundrive serve DIR [options]
///     yundrive --help
///
/// Every option is declared once, in one table (CommandLine.cpp): its name, its value, its line
/// of help, the commands that take it and the field it sets. Parsing and the usage text both
/// come from that table. Options may come before, between or after the operands, as
/// "--name value" or "--name=value"; "--" ends the options.
class CommandLine {
public:
    /// A command line that cannot be run; the message says why, for the user.
    class UsageError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    enum class Action { Help, Init, AddUser, Serve };

    /// Address `serve` listens on without --listen (loopback only).
    static constexpr char kDefaultHost[] = "127.0.0.1";
    static constexpr int kDefaultPort = 8080;
    /// Longest token lifetime accepted, seconds (one year).
    static constexpr int64_t kMaxTokenLifetime = 365LL * 24 * 3600;

    /// Parses the arguments after the program name. Throws UsageError.
    static CommandLine Parse(const std::vector<std::string>& arguments);

    /// The usage text printed by --help.
    static std::string HelpText();

    Action action = Action::Help;
    std::string dataDirectory;
    std::string userName;                   ///< adduser
    std::string realName;                   ///< adduser, --realname
    int64_t capacity = 0;                   ///< adduser, --capacity, bytes
    int64_t hashIterations = 0;             ///< adduser, --hash-iterations
    std::string listenHost = kDefaultHost;  ///< serve, --listen
    int listenPort = kDefaultPort;          ///< serve, --listen; 0 picks a free port
    int64_t tokenLifetime = 0;              ///< serve, --token-lifetime, seconds
    int64_t urlLifetime = 3600;             ///< serve, --url-lifetime, seconds
    std::string publicUrl;                  ///< serve, --public-url; empty: the listening address
    bool behindProxy = false;               ///< serve, --behind-proxy
    int64_t maxConnections = 0;             ///< serve, --max-connections
    int64_t peerSharePercent = 0;           ///< serve, --peer-share, percent of maxConnections
    int64_t maxItems = 0;                   ///< serve, --max-items, per account
    int64_t maxTreeItems = 0;               ///< serve, --max-tree-items, per answer
    int64_t maxCopyItems = 0;               ///< serve, --max-copy-items, per copy
};

}  // namespace yundrive
