#pragma once

// What a path names on the disk, after following links: the device and inode of the file or
// folder. Two paths with the same identity are the same file, whatever links or hard links lead
// to it, which is how a batch recognises an input met twice and an output that would land on an
// input.

#include <sys/types.h>

#include <optional>
#include <string>

namespace pageclean {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// Empty when nothing exists at the path (or a link leads nowhere).
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace pageclean
