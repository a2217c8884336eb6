/*
 * Makes every change to a user's item tree: new folders, two-step uploads, deletes, renames, moves
 * and copies. Each change runs in a transaction on database_ through an ItemStore. Replaced or
 * deleted items are only detached there, and their ids are gathered in a Removed. After the
 * commit, FinishRemoval deletes their contents and, batch by batch through RemoveBelow, the rows
 * left under detached folders. Rows left by an interrupted removal are found later by
 * RemoveDetached. Uploads take two calls: BeginUpload checks and reserves capacity in the ledger,
 * then CommitUpload records the file. Copy reads its source on the second connection, reads_.
 */
#include "StorageWriter.h"
#include "HttpStatus.h"

#include <map>

#include "Codec.h"
#include "SecureRandom.h"
#include "SqlReadTransaction.h"
#include "SqlTransaction.h"
#include "UnixTime.h"

namespace yundrive {

namespace {

/// Random bytes of a new item id (shown as lower-case hex).
constexpr size_t kIdBytes = 16;

// Two hex characters per byte make every id 32 characters long.
std::string NewId() { return Codec::ToHex(SecureRandom::Bytes(kIdBytes)); }

StorageError NameTaken(const std::string& name) {
    return StorageError(HttpStatus::kConflict, "an item named \"" + name + "\" is already in the folder");
}

StorageError NoCapacity() { return StorageError(HttpStatus::kForbidden, "not enough free capacity"); }

}  // namespace

StorageWriter::StorageWriter(DriveDatabase& database, DriveDatabase& reads, BlobFolder& blobs,
                             CapacityLedger& ledger, const Limits& limits)
    : database_(database), reads_(reads), blobs_(blobs), ledger_(ledger), limits_(limits) {}

// A missing item and a file both answer 404, so a file id given as a parent reads as "no such
// folder".
StorageItem StorageWriter::FolderOf(ItemStore& items, int64_t owner, const std::string& id) {
    const auto folder = items.Find(owner, id);
    if (!folder || !folder->IsFolder()) throw StorageError(HttpStatus::kNotFound, "no such folder");
    return *folder;
}

// The root id is refused with 400 before any lookup, so no change can reach the root folder.
StorageItem StorageWriter::ItemOf(ItemStore& items, int64_t owner, const std::string& id) {
    if (id == StorageItem::kRootId)
        throw StorageError(HttpStatus::kBadRequest, "the root folder cannot be changed");
    const auto item = items.Find(owner, id);
    if (!item) throw StorageError(HttpStatus::kNotFound, "no such item");
    return *item;
}

// `height` is the number of levels below the item being placed, 0 for a single item. For example,
// a parent at depth 3 and a moved folder of height 2 give 3 + 1 + 2 = 6, which must not exceed
// kMaxDepth.
void StorageWriter::CheckDepth(ItemStore& items, int64_t owner, const std::string& parentId, int height) {
    if (items.Depth(owner, parentId) + 1 + height > kMaxDepth)
        throw StorageError(HttpStatus::kBadRequest, "folders nest too deep");
}

// With maxItems 1000000 and 999999 items held, adding 1 reaches exactly 1000000 and passes, while
// adding 2 is refused with 403.
void StorageWriter::CheckItemRoom(ItemStore& items, int64_t owner, int64_t adding) {
    if (items.ItemCount(owner) + adding > limits_.maxItems) {
        throw StorageError(HttpStatus::kForbidden,
                           "the account holds its most items (" + std::to_string(limits_.maxItems) + ")");
    }
}

// Removes only the item's own row. A folder's contents keep their rows under a parent that no
// longer exists; they are listed in detachedFolders for RemoveBelow after the commit. A file's
// size leaves the used total at once, but its content stays on disk until FinishRemoval.
void StorageWriter::Detach(ItemStore& items, const StorageItem& item, int64_t now, Removed& removed) {
    items.Remove(item.owner, {item.id});
    if (item.IsFolder()) {
        removed.detachedFolders.emplace_back(item.owner, item.id);
    } else {
        removed.fileIds.push_back(item.id);
        items.AddUsed(item.owner, -item.size);
    }
    items.Touch(item.owner, item.parentId, now);
}

// The place counts as free when nothing holds the name, or when the source itself holds it.
// Replacing needs `force` and an item of the same kind; otherwise the answer is 409. Uploads pass
// an empty sourceId, which skips the containment check.
void StorageWriter::ClearPlace(ItemStore& items, int64_t owner, const std::string& folderId,
                               const std::string& name, const std::string& kind, bool force,
                               const std::string& sourceId, int64_t now, Removed& removed) {
    const auto existing = items.FindChild(owner, folderId, name);
    if (!existing || existing->id == sourceId) return;
    if (!force || existing->kind != kind) throw NameTaken(name);
    // Replacing a folder that holds the item itself would delete the item with it.
    if (!sourceId.empty() && existing->IsFolder() && items.IsWithin(owner, sourceId, existing->id)) {
        throw StorageError(HttpStatus::kConflict, "the folder \"" + name + "\" holds the item itself");
    }
    Detach(items, *existing, now, removed);
}

// Runs only after a commit, so a transaction that rolled back never loses contents or descendants.
void StorageWriter::FinishRemoval(const Removed& removed) {
    RemoveContents(removed.fileIds);
    for (const auto& [owner, folderId] : removed.detachedFolders) RemoveBelow(owner, folderId);
}

// `pending` works as a stack, so the walk goes depth-first. A parent is popped only when its batch
// came back smaller than the budget left. For example, with a budget of 100 and exactly 100
// children, the parent stays pending. The next round finds no children and pops it. The used total
// drops once per transaction, and contents are deleted only after that transaction commits.
int64_t StorageWriter::RemoveBelow(int64_t owner, const std::string& folderId) {
    // Folders whose rows are gone but whose contents may still have rows; each transaction
    // removes at most a batch, so other requests get the database between batches.
    std::vector<std::string> pending{folderId};
    int64_t total = 0;
    while (!pending.empty()) {
        std::vector<std::string> fileIds;
        {
            SqlTransaction transaction(database_);
            ItemStore items(database_);
            int64_t budget = kRemoveBatchItems;
            int64_t bytes = 0;
            while (!pending.empty() && budget > 0) {
                const std::string parent = pending.back();
                const std::vector<StorageItem> batch = items.ChildrenBatch(owner, parent, budget);
                // The comparison uses the budget before this batch is subtracted from it.
                if (static_cast<int64_t>(batch.size()) < budget) pending.pop_back();
                std::vector<std::string> ids;
                for (const StorageItem& child : batch) {
                    ids.push_back(child.id);
                    if (child.IsFolder()) {
                        pending.push_back(child.id);
                    } else {
                        fileIds.push_back(child.id);
                        bytes += child.size;
                    }
                }
                items.Remove(owner, ids);
                budget -= static_cast<int64_t>(batch.size());
                total += static_cast<int64_t>(batch.size());
            }
            items.AddUsed(owner, -bytes);
            transaction.Commit();
        }
        RemoveContents(fileIds);
    }
    return total;
}

// The list is read under the lock, and each folder is then emptied in its own batched
// transactions. Returns the total number of rows removed.
int64_t StorageWriter::RemoveDetached() {
    std::vector<std::pair<int64_t, std::string>> parents;
    {
        auto guard = database_.Lock();
        parents = ItemStore(database_).DetachedParents();
    }
    int64_t removed = 0;
    for (const auto& [owner, folderId] : parents) removed += RemoveBelow(owner, folderId);
    return removed;
}

void StorageWriter::RemoveContents(const std::vector<std::string>& fileIds) {
    for (const std::string& id : fileIds) blobs_.Remove(id);
}

// With `force`, an existing folder of the same name is returned unchanged, with nothing written.
// An existing file answers 409 even with force.
StorageItem StorageWriter::MakeFolder(int64_t owner, const std::string& parentId, const std::string& name,
                                      const std::string& isLock, bool force) {
    SqlTransaction transaction(database_);
    ItemStore items(database_);
    FolderOf(items, owner, parentId);
    const auto existing = items.FindChild(owner, parentId, name);
    if (existing) {
        if (force && existing->IsFolder()) return *existing;
        throw NameTaken(name);
    }
    CheckDepth(items, owner, parentId, 0);
    CheckItemRoom(items, owner, 1);
    StorageItem folder;
    folder.id = NewId();
    folder.owner = owner;
    folder.parentId = parentId;
    folder.name = name;
    folder.kind = StorageItem::kFolder;
    folder.isLock = isLock;
    folder.updateTime = UnixTime::NowMs();
    items.Insert(folder);
    items.Touch(owner, parentId, folder.updateTime);
    transaction.Commit();
    return folder;
}

// Only checks and reserves; nothing is written and no transaction is opened. When a file is
// replaced, its size is passed as `freed`, so a file that replaces a larger one needs no extra
// room. Item room is checked only when the name is new.
void StorageWriter::BeginUpload(const Upload& upload) {
    ItemStore::Capacity capacity;
    int64_t freed = 0;
    {
        auto guard = database_.Lock();
        ItemStore items(database_);
        FolderOf(items, upload.owner, upload.parentId);
        CheckDepth(items, upload.owner, upload.parentId, 0);
        const auto existing = items.FindChild(upload.owner, upload.parentId, upload.name);
        if (existing) {
            if (!upload.force || existing->IsFolder()) throw NameTaken(upload.name);
            freed = existing->size;
        } else {
            CheckItemRoom(items, upload.owner, 1);
        }
        capacity = items.CapacityOf(upload.owner);
    }
    if (!ledger_.Reserve(upload.owner, upload.size, capacity.total, capacity.used, freed)) throw NoCapacity();
}

// Every check from BeginUpload is repeated inside the transaction, because the tree can have
// changed between the two calls. Any failure deletes the placed content again and rethrows.
StorageItem StorageWriter::CommitUpload(const Upload& upload, const std::string& incomingPath,
                                        const std::string& md5) {
    StorageItem file;
    file.id = NewId();
    file.owner = upload.owner;
    file.parentId = upload.parentId;
    file.name = upload.name;
    file.kind = StorageItem::kFile;
    file.size = upload.size;
    file.md5 = md5;
    file.isLock = upload.isLock;
    Removed replaced;
    // The content gets its final name first: a crash before the commit below leaves only an
    // unreferenced content file, never an item without content.
    blobs_.Place(incomingPath, file.id);
    try {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        FolderOf(items, upload.owner, upload.parentId);
        file.updateTime = UnixTime::NowMs();
        ClearPlace(items, upload.owner, upload.parentId, upload.name, StorageItem::kFile, upload.force, {},
                   file.updateTime, replaced);
        // Runs after ClearPlace, so a replaced file's row and size are already off the counts. For
        // example, a total of 1000 with 900 used after the replacement and a 150-byte file gives
        // 1050 > 1000, which answers 403.
        CheckItemRoom(items, upload.owner, 1);
        // The reservation made room for this upload; the stored total is checked once more
        // because capacity can have been lowered meanwhile by another writer.
        const auto capacity = items.CapacityOf(upload.owner);
        if (capacity.used + file.size > capacity.total) throw NoCapacity();
        items.Insert(file);
        items.AddUsed(upload.owner, file.size);
        items.Touch(upload.owner, upload.parentId, file.updateTime);
        transaction.Commit();
    } catch (...) {
        blobs_.Remove(file.id);
        throw;
    }
    FinishRemoval(replaced);
    return file;
}

// The caller's type must match the item's kind (400 otherwise). Emptiness is tested by asking for
// a single child, and without force a non-empty folder answers 409.
void StorageWriter::Delete(int64_t owner, const std::string& id, const std::string& kind, bool force) {
    Removed removed;
    {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        const StorageItem item = ItemOf(items, owner, id);
        if (item.kind != kind)
            throw StorageError(HttpStatus::kBadRequest, "the item is a " + item.kind + ", not a " + kind);
        if (item.IsFolder() && !force && !items.ChildrenBatch(owner, id, 1).empty()) {
            throw StorageError(HttpStatus::kConflict, "the folder is not empty");
        }
        Detach(items, item, UnixTime::NowMs(), removed);
        transaction.Commit();
    }
    FinishRemoval(removed);
}

// An unchanged name returns the item without writing. Any sibling with the new name, of either
// kind, answers 409.
StorageItem StorageWriter::Rename(int64_t owner, const std::string& id, const std::string& kind,
                                  const std::string& name) {
    SqlTransaction transaction(database_);
    ItemStore items(database_);
    StorageItem item = ItemOf(items, owner, id);
    if (item.kind != kind)
        throw StorageError(HttpStatus::kBadRequest, "the item is a " + item.kind + ", not a " + kind);
    if (item.name == name) return item;
    if (items.FindChild(owner, item.parentId, name)) throw NameTaken(name);
    item.name = name;
    item.updateTime = UnixTime::NowMs();
    items.Place(owner, id, item.parentId, name, item.updateTime);
    items.Touch(owner, item.parentId, item.updateTime);
    transaction.Commit();
    return item;
}

// Moving into the current parent returns the item unchanged. A folder may not go into its own
// subtree, and the depth check counts the whole height of the moved item.
StorageItem StorageWriter::Move(int64_t owner, const std::string& id, const std::string& targetId,
                                bool force) {
    Removed replaced;
    StorageItem item;
    {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        item = ItemOf(items, owner, id);
        FolderOf(items, owner, targetId);
        if (item.parentId == targetId) return item;
        if (item.IsFolder() && items.IsWithin(owner, targetId, id)) {
            throw StorageError(HttpStatus::kBadRequest, "a folder cannot go into itself");
        }
        CheckDepth(items, owner, targetId, items.Height(owner, id));
        const int64_t now = UnixTime::NowMs();
        ClearPlace(items, owner, targetId, item.name, item.kind, force, id, now, replaced);
        items.Place(owner, id, targetId, item.name, now);
        // item.parentId still holds the old parent here, so both the old and the new folder are
        // touched.
        items.Touch(owner, item.parentId, now);
        items.Touch(owner, targetId, now);
        item.parentId = targetId;
        item.updateTime = now;
        transaction.Commit();
    }
    FinishRemoval(replaced);
    return item;
}

// The source must not sit in the target already, whatever `force` says.
StorageItem StorageWriter::Copy(int64_t owner, const std::string& id, const std::string& targetId,
                                bool force) {
    // Three steps: the tree is read on the second connection (one moment of the database, while
    // the writers go on), the contents get their new names on disk with no database held, and the
    // copy is recorded in short transactions, the last of which checks the source once more.
    std::vector<StorageItem> tree;
    {
        SqlReadTransaction reading(reads_);
        ItemStore items(reads_);
        const StorageItem item = ItemOf(items, owner, id);
        FolderOf(items, owner, targetId);
        // Replacing an item by its own copy would only change its ids.
        if (item.parentId == targetId) throw NameTaken(item.name);
        if (item.IsFolder() && items.IsWithin(owner, targetId, id)) {
            throw StorageError(HttpStatus::kBadRequest, "a folder cannot be copied into itself");
        }
        // Counted (up to the limit) before anything is read or made.
        const int64_t count = items.CountSubtree(owner, id, limits_.maxCopyItems + 1);
        if (count > limits_.maxCopyItems) {
            throw StorageError(HttpStatus::kForbidden, "a copy makes at most " +
                                                           std::to_string(limits_.maxCopyItems) +
                                                           " items: copy the tree in parts");
        }
        CheckItemRoom(items, owner, count);
        CheckDepth(items, owner, targetId, items.Height(owner, id));
        tree = items.Subtree(owner, id);
    }
    // An empty subtree is answered as a missing item.
    if (tree.empty()) throw StorageError(HttpStatus::kNotFound, "no such item");

    const int64_t now = UnixTime::NowMs();
    // Seeded with the top's old parent mapped to the target. at() then relies on Subtree listing
    // each folder before its contents, and throws for a parent not yet mapped.
    std::map<std::string, std::string> newIds{{tree.front().parentId, targetId}};
    std::vector<std::string> shared;
    std::vector<std::string> oldIds;
    for (StorageItem& copy : tree) {
        oldIds.push_back(copy.id);
        copy.id = NewId();
        copy.parentId = newIds.at(copy.parentId);
        copy.updateTime = now;
        newIds[oldIds.back()] = copy.id;
    }
    const StorageItem& top = tree.front();
    // Index 0 is the top item. It is recorded last, so counting starts at 1.
    size_t recorded = 1;  // rows below the top recorded so far end here
    Removed replaced;
    try {
        for (size_t i = 0; i < tree.size(); ++i) {
            if (tree[i].IsFolder()) continue;
            // A content whose item went meanwhile is gone too: the copy fails as a whole.
            blobs_.Share(oldIds[i], tree[i].id, BlobFolder::Durability::Later);
            shared.push_back(tree[i].id);
        }
        // The new names are made durable once for the whole copy, before any item names them.
        blobs_.SyncShards(shared);

        // The rows below the top go in first, a batch per transaction: without the top's row
        // they belong to no folder yet, so nobody sees a half-made copy (and a stop leaves rows
        // that the next start removes).
        while (recorded < tree.size()) {
            // Each batch checks item room and the free capacity the ledger reports once more. For
            // example, with a batch size of 2 and five items, `recorded` goes from 1 to 3 to 5.
            const size_t end = std::min(tree.size(), recorded + static_cast<size_t>(kCopyBatchItems));
            int64_t bytes = 0;
            for (size_t i = recorded; i < end; ++i) bytes += tree[i].IsFolder() ? 0 : tree[i].size;
            SqlTransaction transaction(database_);
            ItemStore items(database_);
            CheckItemRoom(items, owner, static_cast<int64_t>(end - recorded));
            const auto capacity = items.CapacityOf(owner);
            if (bytes > ledger_.Free(owner, capacity.total, capacity.used)) throw NoCapacity();
            items.InsertAll(tree, recorded, end);
            items.AddUsed(owner, bytes);
            transaction.Commit();
            recorded = end;
        }

        // Checks that the target and the source still exist, clears the place and inserts the top
        // row. That row is what joins the already-recorded rows to the tree.
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        FolderOf(items, owner, targetId);
        if (!items.Find(owner, id)) throw StorageError(HttpStatus::kNotFound, "no such item");
        ClearPlace(items, owner, targetId, top.name, top.kind, force, id, now, replaced);
        CheckItemRoom(items, owner, 1);
        const int64_t topBytes = top.IsFolder() ? 0 : top.size;
        const auto capacity = items.CapacityOf(owner);
        if (topBytes > ledger_.Free(owner, capacity.total, capacity.used)) throw NoCapacity();
        items.Insert(top);
        items.AddUsed(owner, topBytes);
        items.Touch(owner, targetId, now);
        transaction.Commit();
    } catch (...) {
        // Rows below the top are removed only when some were recorded. Their parent is the top's
        // new id, whose row was never inserted. The shared contents are then deleted.
        if (recorded > 1) RemoveBelow(owner, top.id);
        RemoveContents(shared);
        throw;
    }
    FinishRemoval(replaced);
    return top;
}

}  // namespace yundrive
