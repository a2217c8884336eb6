#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BlobFolder.h"
#include "CapacityLedger.h"
#include "DriveDatabase.h"
#include "ItemStore.h"
#include "StorageItem.h"

namespace yundrive {

/// Every change to the users' trees. Each operation is one database transaction, and file
/// contents are placed before their items are recorded and removed only after their items are
/// gone, so a crash at any point leaves either the old state or the new one (at worst an
/// unreferenced content file, which BlobFolder::Sweep removes later).
///
/// Failures throw StorageError with the status for the client: 400 bad request (wrong item
/// type, the root where an item is needed, a folder into itself, nesting too deep), 403 not
/// enough capacity, 404 unknown item or target, 409 the name is taken.
///
/// "force" decides what happens when the name is taken in the target folder: a new folder with
/// force answers the folder that is there; an upload, copy or move with force replaces an item
/// of the same kind (a replaced folder goes with everything in it). Items of the other kind are
/// never replaced. A delete of a folder with contents needs force.
class StorageWriter {
public:
    /// Deepest nesting of folders below a root.
    static constexpr int kMaxDepth = 128;

    /// What an upload will create, as checked before its body arrives.
    struct Upload {
        int64_t owner = 0;
        std::string parentId;
        std::string name;
        int64_t size = 0;
        bool force = false;
        std::string isLock = "n";
    };

    StorageWriter(DriveDatabase& database, BlobFolder& blobs, CapacityLedger& ledger);

    StorageItem MakeFolder(int64_t owner, const std::string& parentId, const std::string& name,
                           const std::string& isLock, bool force);

    /// Checks that the upload may go ahead and reserves its size; the caller releases the
    /// reservation (CapacityLedger::Release) once the upload is committed or abandoned.
    void BeginUpload(const Upload& upload);

    /// Records a completely received upload whose content is in `incomingPath`.
    StorageItem CommitUpload(const Upload& upload, const std::string& incomingPath, const std::string& md5);

    void Delete(int64_t owner, const std::string& id, const std::string& kind, bool force);

    StorageItem Rename(int64_t owner, const std::string& id, const std::string& kind,
                       const std::string& name);

    StorageItem Copy(int64_t owner, const std::string& id, const std::string& targetId, bool force);

    StorageItem Move(int64_t owner, const std::string& id, const std::string& targetId, bool force);

private:
    /// The folder `id` of `owner`, or StorageError 404.
    StorageItem FolderOf(ItemStore& items, int64_t owner, const std::string& id);
    /// The item `id` of `owner` (not the root), or StorageError 400/404.
    StorageItem ItemOf(ItemStore& items, int64_t owner, const std::string& id);
    /// Deletes an item and everything below it from the database; returns its files' ids.
    std::vector<std::string> RemoveTree(ItemStore& items, const StorageItem& item, int64_t now);
    /// Frees the place `name` in `folderId` for an item of `kind`: nothing there (or `sourceId`,
    /// the item being moved, itself), or (with force) an item of the same kind that is removed,
    /// unless it contains `sourceId`. Returns the removed files' ids and adds the bytes they took
    /// to `freed`. `sourceId` is empty for uploads.
    std::vector<std::string> ClearPlace(ItemStore& items, int64_t owner, const std::string& folderId,
                                        const std::string& name, const std::string& kind, bool force,
                                        const std::string& sourceId, int64_t now, int64_t& freed);
    void RemoveContents(const std::vector<std::string>& fileIds);

    DriveDatabase& database_;
    BlobFolder& blobs_;
    CapacityLedger& ledger_;
};

}  // namespace yundrive
