#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace yundrive {

/// One folder or file of a user's tree, as stored. The root of every tree has the id "-1", the
/// empty name and the empty parent id; it is not stored as a row.
struct StorageItem {
    static constexpr char kRootId[] = "-1";
    static constexpr char kFile[] = "file";
    static constexpr char kFolder[] = "folder";

    std::string id;
    int64_t owner = 0;
    std::string parentId;
    std::string name;
    std::string kind = kFolder;
    int64_t size = 0;
    std::string md5;
    /// "n" for an unlocked item, "p" for a locked one (as the client sends it).
    std::string isLock = "n";
    /// Last change, milliseconds since 1970.
    int64_t updateTime = 0;

    bool IsFolder() const { return kind == kFolder; }
    bool IsRoot() const { return id == kRootId; }
};

/// A storage request that cannot be carried out; `Status()` is the HTTP status to answer with
/// and what() the message for the client.
class StorageError : public std::runtime_error {
public:
    StorageError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

}  // namespace yundrive
