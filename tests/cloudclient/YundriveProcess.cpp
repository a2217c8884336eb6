/*
 * Runs the drive server program as a child process through posix_spawn, with its standard input
 * and output on pipes and its standard error appended to a log file. Run executes a one-shot
 * command: it writes the input, closes standard input, gathers output until end of file or the
 * deadline, then reaps the child and kills it if it still runs. The constructor starts a server on
 * a loopback port that the system picks and reads that port from its first output line. Stop, also
 * called by the destructor, ends the server with SIGTERM, then SIGKILL, and closes the output pipe
 * kept open for it.
 */
#include "YundriveProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn, so the child inherits this process's environment, including variables a
// test has just set.
extern char** environ;

namespace {

// Time a started server has to print its listening line, and a stopped one to exit.
constexpr int kStartTimeoutSeconds = 20;
constexpr int kStopTimeoutMilliseconds = 5000;
// Interval between non-blocking waitpid checks; Terminate may wait up to 5000 ms after SIGTERM and
// 5000 ms more after SIGKILL.
constexpr int kPollStepMilliseconds = 20;

using Clock = std::chrono::steady_clock;

// Owns both ends of a pipe; -1 marks a closed end, so each Close call may be repeated and the
// destructor closes only what is still open.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// The child gets stdinFd as standard input and stdoutFd as standard output, and the log opened for
// append (created with mode 0600) as standard error. The program path is also argv[0]. The file
// actions are destroyed before a failure throws.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int stdinFd, int stdoutFd,
            const std::string& errorLog) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

// Waits up to `milliseconds` for the child to exit; its exit code, or -1 when it still runs.
int WaitForExit(pid_t pid, int milliseconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A normal exit gives its status; a signal gives 128 plus its number, so SIGKILL (9)
        // reports 137.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -2;
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMilliseconds));
    }
}

void Terminate(pid_t pid) {
    ::kill(pid, SIGTERM);
    // SIGKILL is sent only when the child is still running after the first wait.
    if (WaitForExit(pid, kStopTimeoutMilliseconds) == -1) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid, kStopTimeoutMilliseconds);
    }
}

}  // namespace

YundriveProcess::Result YundriveProcess::Run(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& input, const std::string& errorLog,
                                             int timeoutSeconds) {
    Pipe in, out;
    const pid_t pid = Spawn(program, arguments, in.read, out.write, errorLog);
    // Dropping the parent's copies of the child's ends is what lets the read loop see end of file
    // once the child closes its output.
    in.CloseRead();
    out.CloseWrite();
    if (!input.empty()) (void)!::write(in.write, input.data(), input.size());
    in.CloseWrite();

    Result result;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    char chunk[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{out.read, POLLIN, 0};
        // A poll timeout or interruption loops back to the deadline check rather than reading.
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(out.read, chunk, sizeof chunk);
        // Zero means the child closed its standard output, normally by exiting.
        if (n <= 0) break;
        result.output.append(chunk, static_cast<std::size_t>(n));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The time left after reading, clamped at zero; zero still allows one waitpid check before -1
    // is returned.
    result.exitCode = WaitForExit(pid, static_cast<int>(std::max<long long>(left, 0)));
    if (result.exitCode == -1) {
        Terminate(pid);
        result.exitCode = -1;
    }
    return result;
}

YundriveProcess::YundriveProcess(const std::string& program, const std::string& dataDirectory,
                                 const std::vector<std::string>& extraArguments,
                                 const std::string& errorLog) {
    // Port 0 lets the system choose a free port, which the server prints.
    std::vector<std::string> arguments{"serve", dataDirectory, "--listen", "127.0.0.1:0"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    Pipe in, out;
    pid_ = Spawn(program, arguments, in.read, out.write, errorLog);
    out.CloseWrite();

    const std::string prefix = "listening on 127.0.0.1:";
    std::string output;
    const auto deadline = Clock::now() + std::chrono::seconds(kStartTimeoutSeconds);
    char chunk[256];
    while (output.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{out.read, POLLIN, 0};
        // Gives up on the deadline or a failed poll, leaving whatever was read for the prefix
        // search.
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::read(out.read, chunk, sizeof chunk);
        if (n <= 0) break;
        output.append(chunk, static_cast<std::size_t>(n));
    }
    const auto at = output.find(prefix);
    if (at != std::string::npos) port_ = std::atoi(output.c_str() + at + prefix.size());
    // Kept open while the server runs: a closed pipe would end it at its next line of output.
    outputFd_ = out.read;
    // Moves ownership to the member, so the Pipe destructor does not close it; the unused input
    // pipe is closed on return.
    out.read = -1;
    if (port_ <= 0) {
        // The destructor does not run when a constructor throws, so the child is stopped here.
        Stop();
        throw std::runtime_error("yundrive did not report its port; it printed: " + output);
    }
}

YundriveProcess::~YundriveProcess() { Stop(); }

std::wstring YundriveProcess::BaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

void YundriveProcess::Stop() {
    if (pid_ > 0) Terminate(pid_);
    // Resetting both members makes Stop repeatable, so the destructor after an explicit Stop does
    // nothing.
    pid_ = -1;
    if (outputFd_ >= 0) ::close(outputFd_);
    outputFd_ = -1;
}
