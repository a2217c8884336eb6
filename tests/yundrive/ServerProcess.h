#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace yundrive::test {

/// `yundrive serve` running as a child process on a free loopback port. Its log (standard error)
/// goes to a file; the port is read from its "listening on" line. The destructor kills it if the
/// test did not stop it.
class ServerProcess {
public:
    /// Longest wait for the "listening on" line.
    static constexpr std::chrono::seconds kStartTimeout{30};
    /// Longest wait for the program to end after SIGTERM.
    static constexpr std::chrono::seconds kStopTimeout{30};

    /// Starts `yundrive serve DATA --listen 127.0.0.1:0` plus `extraArguments`; the log goes to
    /// `logPath`. Throws std::runtime_error when it does not announce its port in time.
    ServerProcess(const std::string& dataFolder, const std::string& logPath,
                  const std::vector<std::string>& extraArguments = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    /// The line the server printed, without its line end.
    const std::string& ListeningLine() const { return line_; }

    /// Sends `signal` (SIGTERM unless given) and waits for the end; returns the exit status (-1 when
    /// it had to be killed).
    int Stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int port_ = 0;
    std::string line_;
};

}  // namespace yundrive::test
