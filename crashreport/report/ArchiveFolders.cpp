/*
 * Finds the tool's folder under the user's cache from the environment, and makes a folder private
 * to the current user by creating each missing folder from the root down.
 */
#include "report/ArchiveFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace crashreport {
namespace {

constexpr const char* kToolFolderName = "TzBugReport";
constexpr mode_t kPrivateFolderMode = 0700;

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute value counts; a relative or unset XDG_CACHE_HOME falls through to HOME.
    if (IsAbsolute(cache)) return (std::filesystem::path(cache) / kToolFolderName).string();
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return (std::filesystem::path(home) / ".cache" / kToolFolderName).string();
    return std::string();
}

bool MakePrivateFolder(const std::string& path) {
    if (!IsAbsolute(path.c_str())) return false;
    // Normalising drops . and .. pieces, so the loop walks the real chain: /a/./b/../c leads to /,
    // /a and /a/c.
    const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
    std::filesystem::path partial;
    for (const auto& piece : target) {
        partial /= piece;
        // An existing folder on the way gives EEXIST and is accepted; ownership and mode are
        // checked only for the last folder.
        if (::mkdir(partial.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
    }
    struct stat info = {};
    // lstat rather than stat, so a symbolic link at the end is rejected instead of followed.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Only the permission bits are compared, and chmod runs only when they differ from 0700.
    if ((info.st_mode & 07777) != kPrivateFolderMode && ::chmod(target.c_str(), kPrivateFolderMode) != 0)
        return false;
    return true;
}

}  // namespace crashreport
