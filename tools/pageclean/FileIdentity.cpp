/*
 * Gets a path's device and inode through stat, following links; an empty path means the current
 * folder.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace pageclean {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.empty() ? "." : path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace pageclean
