/*
 * Splits a command line into shell-style words and spawns the program with them through
 * posix_spawn, passing this process's environment; StartProgram relies on SplitCommandLine and
 * puts the program in front as argument 0.
 */
#include "platform/ProcessStart.h"

#include <spawn.h>
#include <sys/types.h>

#include <cstring>

extern char** environ;

namespace platform {

bool SplitCommandLine(const std::string& commandLine, std::vector<std::string>& words) {
    std::vector<std::string> result;
    std::string word;
    // inWord marks that a word has begun, so a quoted empty text such as '' still yields an empty
    // word.
    bool inWord = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) result.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const auto end = commandLine.find('\'', i + 1);
            if (end == std::string::npos) return false;
            word.append(commandLine, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < commandLine.size() && commandLine[j] != '"'; ++j) {
                // Inside double quotes a backslash is dropped only before ", \, $ or `; before any
                // other character it stays, so "a\n" keeps both characters.
                if (commandLine[j] == '\\' && j + 1 < commandLine.size() &&
                    std::strchr("\"\\$`", commandLine[j + 1]) != nullptr) {
                    ++j;
                }
                word += commandLine[j];
            }
            if (j >= commandLine.size()) return false;
            i = j;
        } else if (c == '\\') {
            // A backslash ending the line adds nothing.
            if (i + 1 < commandLine.size()) word += commandLine[++i];
        } else {
            word += c;
        }
    }
    if (inWord) result.push_back(word);
    words = std::move(result);
    return true;
}

bool StartProgram(const std::string& program, const std::string& commandLine, std::string& error) {
    std::vector<std::string> words;
    if (!SplitCommandLine(commandLine, words)) {
        error = "the command line has an unclosed quote";
        return false;
    }
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings in words, so words must outlive the posix_spawn call.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int status = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (status != 0) {
        error = std::strerror(status);
        return false;
    }
    return true;
}

}  // namespace platform
