// yundrive: a small cloud-drive server. `init` makes a data folder, `adduser` adds accounts,
// `serve` answers the drive's HTTP protocol until SIGINT or SIGTERM.

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "AccountRules.h"
#include "CommandLine.h"
#include "DataFolder.h"
#include "DriveServer.h"
#include "PasswordHasher.h"
#include "PasswordInput.h"
#include "ShutdownSignal.h"
#include "UnixTime.h"
#include "UserStore.h"

namespace {

// Exit codes: 0 for success, 1 for a runtime failure, and 2 for a command line error, which main
// reports with the help hint.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

using yundrive::CommandLine;

int RunInit(const CommandLine& line) {
    const auto folder = yundrive::DataFolder::Create(line.dataDirectory);
    // Exactly the two settings lines on standard output, ready for the client's settings file.
    std::cout << "account_rsa_modulus = " << folder.Key().ModulusHex() << '\n'
              << "account_rsa_exponent = " << folder.Key().ExponentHex() << '\n'
              << std::flush;
    // The notice goes to stderr, so redirecting stdout captures only the two settings lines.
    std::cerr << "yundrive: created a drive in " << line.dataDirectory << '\n';
    return kExitOk;
}

int RunAddUser(const CommandLine& line) {
    using yundrive::AccountRules;
    // Both names are checked before the data folder is opened. A bad one throws UsageError, so
    // main exits with 2 and prints the help hint.
    for (const std::string& problem :
         {AccountRules::CheckUserName(line.userName), AccountRules::CheckRealName(line.realName)}) {
        if (!problem.empty()) throw CommandLine::UsageError(problem);
    }
    auto folder = yundrive::DataFolder::Open(line.dataDirectory);
    yundrive::UserStore users(folder.Database());
    // A duplicate name fails before the password is read, so no one is asked to type a password
    // for an account that cannot be added.
    if (users.FindByName(line.userName)) {
        throw std::runtime_error("a user named \"" + line.userName + "\" already exists");
    }
    // The password comes from stdin only after the name checks. A password the rules reject is a
    // runtime_error, giving exit code 1 rather than the usage code.
    const std::string password = yundrive::PasswordInput::Read(stdin);
    const std::string problem = AccountRules::CheckPassword(password);
    if (!problem.empty()) throw std::runtime_error(problem);

    yundrive::UserRecord user;
    user.username = line.userName;
    user.realname = line.realName;
    user.passwordHash = yundrive::PasswordHasher(static_cast<int>(line.hashIterations)).Hash(password);
    user.totalCap = line.capacity;
    // Add returns the new account's id, which is printed together with the capacity in bytes.
    const int64_t id = users.Add(user, yundrive::UnixTime::Now());
    std::cout << "added user " << line.userName << " (account " << id << ", capacity " << line.capacity
              << " bytes)\n";
    return kExitOk;
}

/// Every connection is a file descriptor: allow as many as the system lets this process have.
void RaiseDescriptorLimit() {
    rlimit limit{};
    // Only the soft limit is raised, up to the hard one. A failing getrlimit or setrlimit is
    // ignored, and serving goes on under the old limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int RunServe(const CommandLine& line) {
    RaiseDescriptorLimit();
    // Before any thread starts, so that only the watcher thread takes SIGINT and SIGTERM.
    yundrive::ShutdownSignal::Block();
    auto folder = yundrive::DataFolder::Open(line.dataDirectory);
    yundrive::ServeSettings settings;
    // A token lifetime of zero or less keeps the default from ServeSettings.
    if (line.tokenLifetime > 0) settings.tokenLifetime = line.tokenLifetime;
    settings.storage.publicUrl = line.publicUrl;
    settings.limits.trustForwardedFor = line.behindProxy;
    settings.storage.urlLifetime = line.urlLifetime;
    settings.storage.maxItems = line.maxItems;
    settings.storage.maxTreeItems = line.maxTreeItems;
    settings.storage.maxCopyItems = line.maxCopyItems;
    settings.limits.maxConnections = static_cast<size_t>(line.maxConnections);
    settings.limits.peerSharePercent = static_cast<int>(line.peerSharePercent);
    // Only the two wildcard listen addresses warn, because without a public URL the download
    // addresses name the listen host.
    if (line.publicUrl.empty() && (line.listenHost == "0.0.0.0" || line.listenHost == "::")) {
        std::cerr << "yundrive: warning: download addresses name " << line.listenHost
                  << ", which no client can reach; set --public-url\n";
    }
    yundrive::DriveServer server(folder, settings, std::cerr);
    // Bind returns the port it bound, and that is the port printed on the listening line.
    const int port = server.Bind(line.listenHost, line.listenPort);
    // Declared after the server: its watcher has ended before the server goes.
    yundrive::ShutdownSignal shutdown([&server](int) { server.Stop(); });
    std::cout << "listening on " << line.listenHost << ':' << port << std::endl;
    // Run blocks until the signal watcher calls Stop, or until serving fails; its result picks
    // exit code 0 or 1.
    const bool ok = server.Run();
    std::cerr << "yundrive: " << (ok ? "stopped" : "serving failed") << '\n';
    return ok ? kExitOk : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // argv[0] is skipped. Parse throws UsageError on a command line it cannot accept, which
        // the first catch turns into exit code 2.
        const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
        switch (line.action) {
            case CommandLine::Action::Help:
                std::cout << CommandLine::HelpText();
                return kExitOk;
            case CommandLine::Action::Init:
                return RunInit(line);
            case CommandLine::Action::AddUser:
                return RunAddUser(line);
            case CommandLine::Action::Serve:
                return RunServe(line);
        }
    } catch (const CommandLine::UsageError& error) {
        std::cerr << "yundrive: " << error.what() << "\nTry 'yundrive --help' for more information.\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "yundrive: error: " << error.what() << '\n';
        return kExitFailure;
    }
    // Reached only when action holds none of the four enumerated values, so the switch returns
    // nothing.
    return kExitFailure;
}
