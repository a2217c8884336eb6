#pragma once

#include <cstdio>
#include <string>

namespace yundrive {

/// Reads a new account's password from standard input: the first line, without its line end.
/// On a terminal it asks for it on standard error and turns the echo off while it is typed.
class PasswordInput {
public:
    /// Longest line read, bytes; a longer line is refused rather than cut.
    static constexpr size_t kMaxLineBytes = 4096;

    /// Reads the password from `in` (standard input in the program). Throws std::runtime_error
    /// when nothing could be read or the line is too long.
    static std::string Read(std::FILE* in);
};

}  // namespace yundrive
