#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "TempFolder.h"

extern char** environ;

namespace yundrive::test {

namespace {

constexpr std::chrono::milliseconds kWaitPoll{10};

}  // namespace

std::string ProgramRun::Program() { return YUNDRIVE_PROGRAM; }

pid_t ProgramRun::Spawn(const std::vector<std::string>& arguments, int inFd, int outFd, int errFd) {
    std::vector<std::string> words;
    words.push_back(Program());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start yundrive: ") + std::strerror(rc));
    return pid;
}

int ProgramRun::WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(kWaitPoll);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun::Result ProgramRun::Run(const std::vector<std::string>& arguments, const std::string& input) {
    TempFolder scratch;
    WriteFileBytes(scratch / "in", input);
    const int inFd = open((scratch / "in").c_str(), O_RDONLY | O_CLOEXEC);
    const int outFd = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Result result;
    try {
        const pid_t pid = Spawn(arguments, inFd, outFd, errFd);
        result.exitCode = WaitExit(pid, kTimeout);
    } catch (...) {
        close(inFd);
        close(outFd);
        close(errFd);
        throw;
    }
    close(inFd);
    close(outFd);
    close(errFd);
    result.out = ReadFileBytes(scratch / "out");
    result.err = ReadFileBytes(scratch / "err");
    return result;
}

}  // namespace yundrive::test
