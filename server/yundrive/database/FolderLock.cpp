/*
 * Holds a flock on the folder's lock file for the object's life: exclusive when no other process
 * holds it, otherwise shared; Share() downgrades the exclusive lock.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace yundrive {

FolderLock::FolderLock(const std::string& directory) {
    const std::string path = directory + "/" + kFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        alone_ = true;
        return;
    }
    // EWOULDBLOCK means another process holds the lock; this blocking shared request waits only
    // while some holder has it exclusively.
    if (errno == EWOULDBLOCK && ::flock(fd_, LOCK_SH) == 0) return;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderLock::Share() {
    if (!alone_) return;
    // Converting never leaves the lock free: an exclusive lock becomes a shared one.
    ::flock(fd_, LOCK_SH);
    alone_ = false;
}

}  // namespace yundrive
