#pragma once

#include <string>

namespace yundrive {

/// The server processes of a data folder: every server holds a shared lock on
/// "<folder>/serve.lock" as long as the object lives (the system drops it when the process
/// ends, however it ends). The first server of a folder gets the lock alone for a moment, long
/// enough to know that every partial upload and every unrecorded content there is a leftover:
/// no other server can be writing them.
class FolderLock {
public:
    static constexpr char kFileName[] = "serve.lock";

    /// Takes the lock of `directory`, alone when no other process holds it. Throws
    /// std::runtime_error when the lock file cannot be opened or locked.
    explicit FolderLock(const std::string& directory);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// True while this process is the folder's only server (until Share()).
    bool Alone() const { return alone_; }

    /// Lets other servers in: the lock is shared from now on.
    void Share();

private:
    int fd_ = -1;
    bool alone_ = false;
};

}  // namespace yundrive
