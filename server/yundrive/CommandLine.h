#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace yundrive {

/// The parsed command line of the `yundrive` program:
///
///     yundrive init DIR
///     yundrive adduser DIR USER [--realname NAME] [--capacity BYTES] [--password-stdin]
///     yundrive serve DIR [--listen HOST:PORT] [--token-lifetime SECONDS] [--public-url URL]
///                        [--url-lifetime SECONDS] [--behind-proxy]
///     yundrive --help
///
/// Options may come before, between or after the operands, as "--name value" or "--name=value";
/// "--" ends the options.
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
    std::string listenHost = kDefaultHost;  ///< serve, --listen
    int listenPort = kDefaultPort;          ///< serve, --listen; 0 picks a free port
    int64_t tokenLifetime = 0;              ///< serve, --token-lifetime, seconds
    int64_t urlLifetime = 3600;             ///< serve, --url-lifetime, seconds
    std::string publicUrl;                  ///< serve, --public-url; empty: from the request
    bool behindProxy = false;               ///< serve, --behind-proxy
};

}  // namespace yundrive
