/*
 * Gives the current user's name and the host name, each as an empty string when it cannot be
 * found.
 */
#include "platform/SystemNames.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string UserName() {
    struct passwd pwd {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pwd, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    if (const char* login = ::getlogin()) return login;
    if (const char* env = std::getenv("USER")) return env;
    return {};
}

std::string ComputerName() {
    char name[256] = {};
    // One byte is held back so the zeroed array stays terminated even when a long name is
    // truncated.
    if (::gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

}  // namespace platform
