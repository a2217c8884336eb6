#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits a command line into arguments the way a POSIX shell reads words, without expanding
// anything: blanks separate words; '...' keeps everything literally; "..." keeps everything but
// lets a backslash escape ", \, $ and `; outside quotes a backslash escapes the next character.
// False (and words untouched) when a quote is left open.
bool SplitCommandLine(const std::string& commandLine, std::vector<std::string>& words);

// Starts program with the arguments split from commandLine (program itself is argument 0),
// in the current folder and environment, without a shell and without waiting for it.
// False with a reason when the line cannot be split or the program cannot be started.
bool StartProgram(const std::string& program, const std::string& commandLine, std::string& error);

}  // namespace platform
