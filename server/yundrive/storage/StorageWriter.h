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

/// What StorageWriter refuses before any work (StorageService::Settings documents each).
struct StorageLimits {
    int64_t maxItems = 1000000;
    int64_t maxCopyItems = 20000;
};

/// Every change to the users' trees. Each operation is one database transaction, and file
/// contents are placed before their items are recorded and removed only after their items are
/// gone, so a crash at any point leaves either the old state or the new one (at worst an
/// unreferenced content file, which BlobFolder::Sweep removes later).
///
/// Failures throw StorageError with the status for the client: 400 bad request (wrong item
/// type, the root where an item is needed, a folder into itself, nesting too deep), 403 not
/// enough capacity, 404 unknown item or target, 409 the name is taken.
///
/// Limits, checked before any work: an account holds at most `maxItems` items (403), and one copy
/// creates at most `maxCopyItems` (403; a larger tree is copied in parts), so that no copy holds
/// the database for long. A copy records its rows in batches of kCopyBatchItems, the top's row
/// last, so that the copy appears whole or not at all. Large trees are removed in batches of
/// kRemoveBatchItems, each its own short transaction: the tree leaves its folder at once (its top row goes
/// first), the rows below follow batch by batch; rows a crash leaves behind have no parent and are removed by
/// RemoveDetached at the next start.
///
/// "force" decides what happens when the name is taken in the target folder: a new folder with
/// force answers the folder that is there; an upload, copy or move with force replaces an item
/// of the same kind (a replaced folder goes with everything in it). Items of the other kind are
/// never replaced. A delete of a folder with contents needs force.
class StorageWriter {
public:
    /// Deepest nesting of folders below a root.
    static constexpr int kMaxDepth = 128;
    /// Rows removed per transaction when a tree is taken apart.
    static constexpr int64_t kRemoveBatchItems = 500;
    /// Rows recorded per transaction when a copy is recorded.
    static constexpr int64_t kCopyBatchItems = 500;

    using Limits = StorageLimits;

    /// What an upload will create, as checked before its body arrives.
    struct Upload {
        int64_t owner = 0;
        std::string parentId;
        std::string name;
        int64_t size = 0;
        bool force = false;
        std::string isLock = "n";
    };

    /// `reads` is a second connection to `database`'s file: a copy reads its source tree there,
    /// so that the other requests need not wait for that read.
    StorageWriter(DriveDatabase& database, DriveDatabase& reads, BlobFolder& blobs, CapacityLedger& ledger,
                  const Limits& limits = Limits());

    /// Removes the rows (and contents) that an interrupted removal left without a parent.
    /// Returns the number of items removed.
    int64_t RemoveDetached();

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
    /// What a removal leaves to do once its transaction is committed: the contents of removed
    /// files, and the folders whose rows went but whose contents are still to be removed.
    struct Removed {
        std::vector<std::string> fileIds;
        std::vector<std::pair<int64_t, std::string>> detachedFolders;
    };

    /// The folder `id` of `owner`, or StorageError 404.
    StorageItem FolderOf(ItemStore& items, int64_t owner, const std::string& id);
    /// The item `id` of `owner` (not the root), or StorageError 400/404.
    StorageItem ItemOf(ItemStore& items, int64_t owner, const std::string& id);
    /// StorageError 400 unless a tree `height` folders high fits into folder `parentId`.
    void CheckDepth(ItemStore& items, int64_t owner, const std::string& parentId, int height);
    /// StorageError 403 unless the owner may hold `adding` more items.
    void CheckItemRoom(ItemStore& items, int64_t owner, int64_t adding);
    /// Removes the row of `item`, and with it the item from its folder; a folder's contents are
    /// left to FinishRemoval.
    void Detach(ItemStore& items, const StorageItem& item, int64_t now, Removed& removed);
    /// Frees the place `name` in `folderId` for an item of `kind`: nothing there (or `sourceId`,
    /// the item being moved, itself), or (with force) an item of the same kind that is removed,
    /// unless it contains `sourceId`. `sourceId` is empty for uploads.
    void ClearPlace(ItemStore& items, int64_t owner, const std::string& folderId, const std::string& name,
                    const std::string& kind, bool force, const std::string& sourceId, int64_t now,
                    Removed& removed);
    /// After the commit: removes the contents of removed files and the rows below detached
    /// folders, in batches.
    void FinishRemoval(const Removed& removed);
    /// Removes everything below the detached `folderId`, kRemoveBatchItems rows per transaction;
    /// returns the number of rows removed.
    int64_t RemoveBelow(int64_t owner, const std::string& folderId);
    void RemoveContents(const std::vector<std::string>& fileIds);

    DriveDatabase& database_;
    DriveDatabase& reads_;
    BlobFolder& blobs_;
    CapacityLedger& ledger_;
    Limits limits_;
};

}  // namespace yundrive
