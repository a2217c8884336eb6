/*
 * Runs the yundrive program as a child process through posix_spawn in two ways. Run serves
 * one-shot commands: standard input, output and error are unnamed temporary files, so the child's
 * output is read back only after it exits. The constructor starts a server whose standard output
 * is a pipe, and reads that pipe until the first line gives the port. Spawn puts the program path
 * in front of the arguments, and WaitExit polls until a deadline and then kills the child. pid_
 * links Stop and the destructor: Stop sets it to -1, so afterwards the destructor only closes
 * outFd_.
 */
#include "YundriveProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace testsupport {

namespace {

// The server's first line must start with this text; the port number follows it.
constexpr char kListeningPrefix[] = "listening on 127.0.0.1:";
// WaitExit's polling step, so a 60-second run is checked about 6000 times.
constexpr std::chrono::milliseconds kWaitPoll{10};
// A server the test forgot to stop gets this long to end on SIGTERM before it is killed.
constexpr std::chrono::seconds kDestructorStopTimeout{5};

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    // A value of -1 means nothing is owned, and Close skips negative values.
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor over so the destructor no longer closes it; the server's pipe end is
    // kept this way in outFd_.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Resetting to -1 stops a second Close, or the destructor, from closing a number the system
    // may have given out again.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// An unnamed file in the temporary folder, gone when closed.
int AnonymousFile() {
    // O_TMPFILE makes a file with no name in P_tmpdir. O_CLOEXEC keeps it out of the child, except
    // where Spawn duplicates it onto 0, 1 or 2.
    const int fd = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot create a scratch file: ") + std::strerror(errno));
    return fd;
}

// A write may take only part of the bytes, so it loops on the rest; EINTR is retried, and zero or
// an error throws.
void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write a scratch file");
        done += static_cast<size_t>(n);
    }
}

// The child's duplicates share this descriptor's offset, which ends up after its last write, so
// the read starts by rewinding; an error ends the loop like end of file does.
std::string ReadFromStart(int fd) {
    std::string bytes;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// Starts the program with the given descriptors as its standard input, output and error.
pid_t Spawn(const std::vector<std::string>& arguments, int inFd, int outFd, int errFd) {
    // argv is the program path and then the arguments, e.g. {"init", "data"} becomes {PROGRAM,
    // "init", "data", nullptr}; words must outlive the posix_spawn call.
    std::vector<std::string> words;
    words.push_back(YundriveProcess::Program());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child clears close-on-exec on 0, 1 and 2, so only those copies survive exec.
    posix_spawn_file_actions_adddup2(&actions, inFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start yundrive: ") + std::strerror(rc));
    return pid;
}

// Waits up to timeout for pid to end, then kills it. The exit status; -1 when it ended by a
// signal or had to be killed.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    for (;;) {
        // With WNOHANG the result is 0 while the child still runs.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        // After SIGKILL the blocking waitpid reaps the child, so no zombie is left.
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(kWaitPoll);
    }
    // exit(3) gives 3; an end by signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string YundriveProcess::Program() { return YUNDRIVE_PROGRAM; }

YundriveProcess::RunResult YundriveProcess::Run(const std::vector<std::string>& arguments,
                                                const std::string& input) {
    // Files rather than pipes: the program can write any amount without waiting for a reader.
    Descriptor in(AnonymousFile());
    Descriptor out(AnonymousFile());
    Descriptor err(AnonymousFile());
    // WriteAll leaves the offset after the input, and the rewind below lets the child read from
    // byte 0.
    WriteAll(in.Get(), input);
    ::lseek(in.Get(), 0, SEEK_SET);
    RunResult result;
    // If the command is killed after kRunTimeout, exitCode is -1 but out and err still hold
    // whatever it wrote.
    result.exitCode = WaitExit(Spawn(arguments, in.Get(), out.Get(), err.Get()), kRunTimeout);
    // The three descriptors close on return, which removes the unnamed files.
    result.out = ReadFromStart(out.Get());
    result.err = ReadFromStart(err.Get());
    return result;
}

YundriveProcess::YundriveProcess(const std::string& dataFolder, const std::string& logPath,
                                 const std::vector<std::string>& extraArguments) {
    int pipeFds[2];
    // Both ends are close-on-exec, and the child gets only the write end, as its standard output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Descriptor outRead(pipeFds[0]);
    Descriptor outWrite(pipeFds[1]);
    // Standard input from /dev/null, so the server never waits for keyboard input.
    Descriptor in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // Appended: several servers of one test may share a log.
    Descriptor err(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (in.Get() < 0 || err.Get() < 0) throw std::runtime_error("cannot open the server's log " + logPath);
    // Port 0 lets the system choose a free port, which the server then prints.
    std::vector<std::string> arguments = {"serve", dataFolder, "--listen", "127.0.0.1:0"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    pid_ = Spawn(arguments, in.Get(), outWrite.Get(), err.Get());
    // While this process holds a write end, read never reports end of file, so a server that dies
    // early would make the loop wait out the whole deadline.
    outWrite.Close();
    // Kept open while the server runs: a closed pipe would end it at its next line of output.
    outFd_ = outRead.Release();

    const auto deadline = Clock::now() + kStartTimeout;
    std::string received;
    // Stops at a line end, the deadline, a poll timeout or error, or end of file.
    while (received.find('\n') == std::string::npos) {
        // The time left is recomputed each turn and truncated, so 0.9 ms left counts as 0 and ends
        // the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waitFor{outFd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[256];
        const ssize_t n = ::read(outFd_, chunk, sizeof chunk);
        if (n <= 0) break;
        received.append(chunk, static_cast<size_t>(n));
    }
    // Bytes after the first line end are dropped; with no line end, substr takes everything.
    const size_t end = received.find('\n');
    line_ = received.substr(0, end);
    // rfind at position 0 tests whether line_ starts with the prefix.
    if (end == std::string::npos || line_.rfind(kListeningPrefix, 0) != 0) {
        // A throwing constructor runs no destructor, so the child is reaped and the pipe closed
        // here.
        Stop(SIGKILL);
        ::close(outFd_);
        throw std::runtime_error("yundrive serve did not announce its port; it printed \"" + received + "\"");
    }
    port_ = std::stoi(line_.substr(sizeof(kListeningPrefix) - 1));
}

YundriveProcess::~YundriveProcess() {
    // pid_ is still positive only when Stop was never called; the server gets SIGTERM and up to
    // five seconds before SIGKILL.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        WaitExit(pid_, kDestructorStopTimeout);
    }
    // Closed only after the server has ended, so it never writes into a closed pipe.
    if (outFd_ >= 0) ::close(outFd_);
}

std::wstring YundriveProcess::BaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

int YundriveProcess::Stop(int signal) {
    // A server already stopped gets no signal and -1.
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const int status = WaitExit(pid_, kStopTimeout);
    // Reset so that later Stop calls and the destructor send no signal to a reaped pid.
    pid_ = -1;
    return status;
}

}  // namespace testsupport
