#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yundrive {

/// The contents of the drive's files on disk, below "<data folder>/files": one file per stored
/// file item, named after its id, in a sub-folder named after the id's first two characters.
/// Uploads are written to "files/incoming" first and moved into place only when complete, so a
/// half-written body never has the name of an item. Contents never change once in place: a
/// replaced file is a new item, and a copy is a second hard link to the same content.
class BlobFolder {
public:
    static constexpr char kFolderName[] = "files";
    static constexpr char kIncomingName[] = "incoming";

    /// Uses (and creates, mode 0700) the "files" folder below `dataDirectory`.
    explicit BlobFolder(const std::string& dataDirectory);

    /// Path of the content of item `id`.
    std::string PathOf(const std::string& id) const;

    /// Creates a new, empty incoming file (mode 0600) and returns its descriptor; its path is
    /// stored in `path`. Throws std::runtime_error.
    int CreateIncoming(std::string& path) const;

    /// Moves a complete incoming file into place as the content of `id`, durably. Throws
    /// std::runtime_error.
    void Place(const std::string& incomingPath, const std::string& id) const;

    /// When a new name is durable: at once, or once SyncShards has run for it.
    enum class Durability { Now, Later };

    /// Makes `toId` a second name of `fromId`'s content (a copy that takes no space); a content
    /// with as many names as the file system allows is copied instead. Throws
    /// std::runtime_error.
    void Share(const std::string& fromId, const std::string& toId,
               Durability durability = Durability::Now) const;

    /// Makes the names of these ids durable: one flush per sub-folder, however many names.
    void SyncShards(const std::vector<std::string>& ids) const;

    /// Removes the content of `id`, if it exists.
    void Remove(const std::string& id) const;

    /// Removes leftovers of interrupted work older than `minimumAgeSeconds` (0: all of them):
    /// incoming files, and contents for which `isStoredFile` says no item exists (a crash between
    /// placing a content and recording its item). Returns the number of files removed; the
    /// incoming ones among them are counted in `partialUploads` too when given.
    int Sweep(const std::function<bool(const std::string& id)>& isStoredFile, int64_t minimumAgeSeconds,
              int* partialUploads = nullptr) const;

private:
    std::string root_;
    std::string incoming_;
};

}  // namespace yundrive
