/*
 * Starts `yundrive serve` on port 0 and learns the chosen port from the first line the program
 * writes to standard output, read through a pipe. Standard input is /dev/null and standard error
 * goes to the log file. Stop signals the child and reaps it through ProgramRun::WaitExit, then
 * sets pid_ to -1 so the destructor skips its SIGKILL and waitpid. A server the test never stopped
 * is killed and reaped by the destructor.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "ProgramRun.h"

namespace yundrive::test {

namespace {

// The port number follows this text directly on the first line.
constexpr char kListeningPrefix[] = "listening on 127.0.0.1:";

}  // namespace

ServerProcess::ServerProcess(const std::string& dataFolder, const std::string& logPath,
                             const std::vector<std::string>& extraArguments) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int errFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> arguments = {"serve", dataFolder, "--listen", "127.0.0.1:0"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // If Spawn throws, all four descriptors are closed before rethrowing, since nothing else owns
    // them.
    try {
        pid_ = ProgramRun::Spawn(arguments, inFd, pipeFds[1], errFd);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(inFd);
        close(errFd);
        throw;
    }
    // The parent must drop its copy of the write end. Otherwise read never sees end-of-file when
    // the child exits silently, and the loop waits out the whole start timeout.
    close(pipeFds[1]);
    close(inFd);
    close(errFd);
    outFd_ = pipeFds[0];

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string received;
    while (received.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waitFor{outFd_, POLLIN, 0};
        // The left <= 0 check keeps a negative timeout from reaching poll.
        if (left.count() <= 0 || poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[256];
        const ssize_t n = read(outFd_, chunk, sizeof(chunk));
        // 0 means the child closed its output, for example by exiting, before a whole line came.
        if (n <= 0) break;
        received.append(chunk, static_cast<size_t>(n));
    }
    const size_t end = received.find('\n');
    line_ = received.substr(0, end);
    // The destructor does not run when the constructor throws, so Stop must end the child here.
    if (end == std::string::npos || line_.rfind(kListeningPrefix, 0) != 0) {
        Stop();
        throw std::runtime_error("yundrive serve did not announce its port; it printed \"" + received + "\"");
    }
    // sizeof counts the terminating NUL, hence - 1. stoi reads the digits and ignores anything
    // after them.
    port_ = std::stoi(line_.substr(sizeof(kListeningPrefix) - 1));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
}

int ServerProcess::Stop(int signal) {
    // Returns -1 when the server was already stopped, so Stop may be called twice.
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    const int status = ProgramRun::WaitExit(pid_, kStopTimeout);
    pid_ = -1;
    return status;
}

}  // namespace yundrive::test
