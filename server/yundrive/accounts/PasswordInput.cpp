/*
 * Reads one password line from a stream; on a terminal it prompts on standard error and reads
 * inside an EchoOff scope, whose destructor restores the saved settings even when ReadLine throws.
 */
#include "PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace yundrive {

namespace {

/// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // active_ stays false when either terminal call fails, so the destructor restores only
            // settings it actually read.
            active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

std::string ReadLine(std::FILE* in) {
    std::string line;
    int c = 0;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        if (line.size() >= PasswordInput::kMaxLineBytes)
            throw std::runtime_error("the password line is too long");
        line.push_back(static_cast<char>(c));
    }
    // An empty line followed by a newline is returned as an empty password; only end of input with
    // nothing read throws.
    if (c == EOF && line.empty()) throw std::runtime_error("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::string PasswordInput::Read(std::FILE* in) {
    const int fd = fileno(in);
    if (fd >= 0 && isatty(fd)) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        std::string line;
        {
            EchoOff quiet(fd);
            line = ReadLine(in);
        }
        std::fputs("\n", stderr);
        return line;
    }
    return ReadLine(in);
}

}  // namespace yundrive
