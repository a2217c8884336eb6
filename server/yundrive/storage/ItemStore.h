#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DriveDatabase.h"
#include "StorageItem.h"

namespace yundrive {

/// The items table: the folders and files of every user's tree. Every call names the owner and
/// touches only that owner's rows, so one user's ids never reach another's items.
///
/// Call every member with the database lock held (DriveDatabase::Lock() for reads, a
/// SqlTransaction for changes): the storage operations combine several calls into one atomic
/// step.
class ItemStore {
public:
    explicit ItemStore(DriveDatabase& database);

    /// The owner's item with this id; "-1" gives the root. No value for an unknown id or one
    /// that belongs to another user.
    std::optional<StorageItem> Find(int64_t owner, const std::string& id);

    /// The item with this id whoever owns it (download capabilities name only the item).
    std::optional<StorageItem> FindAnyOwner(const std::string& id);

    /// The items in folder `parentId`, folders first, each group by name.
    std::vector<StorageItem> Children(int64_t owner, const std::string& parentId);

    /// The item named `name` in folder `parentId`.
    std::optional<StorageItem> FindChild(int64_t owner, const std::string& parentId, const std::string& name);

    /// The item below the root along `names` (the root itself for no names).
    std::optional<StorageItem> Resolve(int64_t owner, const std::vector<std::string>& names);

    /// The item (not the root) and everything below it, each folder before its contents.
    std::vector<StorageItem> Subtree(int64_t owner, const std::string& id);

    /// Everything below folder `id` (the root included), in no particular order; at most
    /// `limit` + 1 items, so that a caller sees that there are more than `limit` without reading
    /// them all.
    std::vector<StorageItem> Descendants(int64_t owner, const std::string& id, int64_t limit);

    /// The children of `parentId` as Children does, at most `limit` + 1 of them.
    std::vector<StorageItem> Children(int64_t owner, const std::string& parentId, int64_t limit);

    /// The item and the items below it, counted up to `limit` (a larger tree answers `limit`).
    int64_t CountSubtree(int64_t owner, const std::string& id, int64_t limit);

    /// Up to `limit` items whose parent is `parentId`, in no particular order (for taking a tree
    /// apart in batches).
    std::vector<StorageItem> ChildrenBatch(int64_t owner, const std::string& parentId, int64_t limit);

    /// The (owner, parent) pairs of items whose parent folder has no row: what an interrupted
    /// removal of a tree left.
    std::vector<std::pair<int64_t, std::string>> DetachedParents();

    /// Levels of folders below `id`'s item: 0 for a file or an empty folder.
    int Height(int64_t owner, const std::string& id);

    /// Levels above the item: 0 for the root, 1 for the root's children.
    int Depth(int64_t owner, const std::string& id);

    /// True when `ancestorId` is `id` or one of the folders that contain it.
    bool IsWithin(int64_t owner, const std::string& id, const std::string& ancestorId);

    /// The latest change time of the item and everything below it, milliseconds.
    int64_t LatestChange(int64_t owner, const std::string& id);

    /// Adds a row for `item` (id, owner, parent and name set by the caller) and counts it.
    void Insert(const StorageItem& item);

    /// Adds the rows of items[begin, end) and counts them (one statement for them all).
    void InsertAll(const std::vector<StorageItem>& items, size_t begin, size_t end);

    /// Deletes the rows of these ids and no longer counts them.
    void Remove(int64_t owner, const std::vector<std::string>& ids);

    /// The number of items the owner holds.
    int64_t ItemCount(int64_t owner);

    /// Gives the item a new name and parent and sets its change time.
    void Place(int64_t owner, const std::string& id, const std::string& parentId, const std::string& name,
               int64_t now);

    /// Sets the change time of a folder (the root included) whose contents changed.
    void Touch(int64_t owner, const std::string& folderId, int64_t now);

    /// The owner's capacity and the bytes their files take.
    struct Capacity {
        int64_t total = 0;
        int64_t used = 0;
    };
    Capacity CapacityOf(int64_t owner);

    /// Adds `delta` (may be negative) to the bytes the owner's files take.
    void AddUsed(int64_t owner, int64_t delta);

private:
    DriveDatabase& database_;
};

}  // namespace yundrive
