#pragma once

// The drive server program of this build (`yundrive`) as a child process, for every test that
// needs the real server: one-shot commands (init, adduser, ...) and a server on a free loopback
// port. The program is started directly, never through a shell; every wait is bounded.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

class YundriveProcess {
public:
    // What a finished command left behind.
    struct RunResult {
        int exitCode = -1;  // exit status; -1 when it ended by a signal or was killed after kRunTimeout
        std::string out;    // everything written to standard output
        std::string err;    // everything written to standard error
    };

    // Longest a command may take before it is killed.
    static constexpr std::chrono::seconds kRunTimeout{60};
    // Longest wait for a server's "listening on" line.
    static constexpr std::chrono::seconds kStartTimeout{30};
    // Longest wait for a server to end after its stop signal; then it is killed.
    static constexpr std::chrono::seconds kStopTimeout{30};

    // Path of the program under test.
    static std::string Program();

    // Runs `yundrive arguments...` with `input` on its standard input and waits for it.
    static RunResult Run(const std::vector<std::string>& arguments, const std::string& input = {});

    // Starts `yundrive serve DATA --listen 127.0.0.1:0 extraArguments...` and waits for its
    // "listening on 127.0.0.1:<port>" line. Its request log (standard error) is appended to
    // logPath. Throws std::runtime_error when it does not announce its port in time.
    YundriveProcess(const std::string& dataFolder, const std::string& logPath,
                    const std::vector<std::string>& extraArguments = {});
    // Stops a server the test left running (SIGTERM, then SIGKILL after a short wait).
    ~YundriveProcess();
    YundriveProcess(const YundriveProcess&) = delete;
    YundriveProcess& operator=(const YundriveProcess&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::wstring BaseUrl() const;
    // The line the server printed, without its line end.
    const std::string& ListeningLine() const { return line_; }

    // Sends `signal` and waits up to kStopTimeout for the end (then kills it). Returns the exit
    // status; -1 when it ended by a signal, had to be killed or was stopped already.
    int Stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;  // the server's standard output, kept open while it runs
    int port_ = 0;
    std::string line_;
};

}  // namespace testsupport
