#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace pageclean {

using TestFolder = testsupport::ScratchFolder;

// The text quoted for a POSIX shell.
inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; returns its exit status (-1 when it did not exit) and, with output, what
// it wrote to standard output and error.
inline int RunShell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t n;
    std::string text;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

// The pageclean program with the arguments (quoted for the shell by the caller).
inline RunResult RunProgram(const std::string& arguments) {
    RunResult result;
    result.status = RunShell(ShellQuote(PAGECLEAN_PROGRAM) + " " + arguments, &result.output);
    return result;
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// pageclean run as a child process that the test can signal while it works; its standard error
// (and output) is read through a pipe.
class ChildProgram {
public:
    explicit ChildProgram(const std::vector<std::string>& arguments) {
        // Everything the child needs is made before the fork: it only redirects and starts.
        std::string program = PAGECLEAN_PROGRAM;
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        argv.push_back(program.data());
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~ChildProgram() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (output_ >= 0) ::close(output_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0 && output_ >= 0; }

    // Reads the child's messages until text has appeared (true) or the child closed them (false).
    bool ReadUntil(const std::string& text) {
        while (text_.find(text) == std::string::npos) {
            char buffer[4096];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            text_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // Waits for the end; answers the exit status, or 128 + the signal that ended it.
    int Wait() {
        if (!waited_) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            waited_ = true;
            endStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ReadUntil("\x01never\x01");  // the rest of the messages
        return endStatus_;
    }

    // True once the child has ended (without waiting for it).
    bool Ended() {
        if (waited_) return true;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done != pid_) return false;
        waited_ = true;
        endStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    const std::string& Messages() const { return text_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool waited_ = false;
    int endStatus_ = -1;
    std::string text_;
};

}  // namespace pageclean
