#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace yundrive::test {

/// Runs the built `yundrive` program as a child process (never through a shell).
class ProgramRun {
public:
    /// What a finished run left behind.
    struct Result {
        int exitCode = -1;  ///< exit status, or -1 when it was killed or did not end in time
        std::string out;    ///< everything written to standard output
        std::string err;    ///< everything written to standard error
    };

    /// Longest a command of the program may take before it is killed.
    static constexpr std::chrono::seconds kTimeout{60};

    /// Path of the program under test.
    static std::string Program();

    /// Runs the program with `arguments`, feeding `input` to its standard input, and waits for it.
    static Result Run(const std::vector<std::string>& arguments, const std::string& input = {});

    /// Starts the program with the given descriptors as its standard input, output and error.
    /// Returns the process id; throws std::runtime_error when it cannot be started.
    static pid_t Spawn(const std::vector<std::string>& arguments, int inFd, int outFd, int errFd);

    /// Waits up to `timeout` for `pid` to end; kills it after that. Returns its exit status, or -1
    /// when it ended by a signal or had to be killed.
    static int WaitExit(pid_t pid, std::chrono::milliseconds timeout);
};

}  // namespace yundrive::test
