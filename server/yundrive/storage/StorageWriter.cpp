#include "StorageWriter.h"
#include "HttpStatus.h"

#include <map>

#include "Codec.h"
#include "SecureRandom.h"
#include "SqlTransaction.h"
#include "UnixTime.h"

namespace yundrive {

namespace {

/// Random bytes of a new item id (shown as lower-case hex).
constexpr size_t kIdBytes = 16;

std::string NewId() { return Codec::ToHex(SecureRandom::Bytes(kIdBytes)); }

StorageError NameTaken(const std::string& name) {
    return StorageError(HttpStatus::kConflict, "an item named \"" + name + "\" is already in the folder");
}

StorageError NoCapacity() { return StorageError(HttpStatus::kForbidden, "not enough free capacity"); }

}  // namespace

StorageWriter::StorageWriter(DriveDatabase& database, BlobFolder& blobs, CapacityLedger& ledger)
    : database_(database), blobs_(blobs), ledger_(ledger) {}

StorageItem StorageWriter::FolderOf(ItemStore& items, int64_t owner, const std::string& id) {
    const auto folder = items.Find(owner, id);
    if (!folder || !folder->IsFolder()) throw StorageError(HttpStatus::kNotFound, "no such folder");
    return *folder;
}

StorageItem StorageWriter::ItemOf(ItemStore& items, int64_t owner, const std::string& id) {
    if (id == StorageItem::kRootId)
        throw StorageError(HttpStatus::kBadRequest, "the root folder cannot be changed");
    const auto item = items.Find(owner, id);
    if (!item) throw StorageError(HttpStatus::kNotFound, "no such item");
    return *item;
}

std::vector<std::string> StorageWriter::RemoveTree(ItemStore& items, const StorageItem& item, int64_t now) {
    std::vector<std::string> ids;
    std::vector<std::string> fileIds;
    int64_t bytes = 0;
    for (const StorageItem& below : items.Subtree(item.owner, item.id)) {
        ids.push_back(below.id);
        if (!below.IsFolder()) {
            fileIds.push_back(below.id);
            bytes += below.size;
        }
    }
    items.Remove(item.owner, ids);
    items.AddUsed(item.owner, -bytes);
    items.Touch(item.owner, item.parentId, now);
    return fileIds;
}

std::vector<std::string> StorageWriter::ClearPlace(ItemStore& items, int64_t owner,
                                                   const std::string& folderId, const std::string& name,
                                                   const std::string& kind, bool force,
                                                   const std::string& sourceId, int64_t now, int64_t& freed) {
    const auto existing = items.FindChild(owner, folderId, name);
    if (!existing || existing->id == sourceId) return {};
    if (!force || existing->kind != kind) throw NameTaken(name);
    // Replacing a folder that holds the item itself would delete the item with it.
    if (!sourceId.empty() && existing->IsFolder() && items.IsWithin(owner, sourceId, existing->id)) {
        throw StorageError(HttpStatus::kConflict, "the folder \"" + name + "\" holds the item itself");
    }
    for (const StorageItem& below : items.Subtree(owner, existing->id)) {
        if (!below.IsFolder()) freed += below.size;
    }
    return RemoveTree(items, *existing, now);
}

void StorageWriter::RemoveContents(const std::vector<std::string>& fileIds) {
    for (const std::string& id : fileIds) blobs_.Remove(id);
}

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
    if (items.Depth(owner, parentId) + 1 > kMaxDepth)
        throw StorageError(HttpStatus::kBadRequest, "folders nest too deep");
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

void StorageWriter::BeginUpload(const Upload& upload) {
    ItemStore::Capacity capacity;
    int64_t freed = 0;
    {
        auto guard = database_.Lock();
        ItemStore items(database_);
        FolderOf(items, upload.owner, upload.parentId);
        if (items.Depth(upload.owner, upload.parentId) + 1 > kMaxDepth) {
            throw StorageError(HttpStatus::kBadRequest, "folders nest too deep");
        }
        const auto existing = items.FindChild(upload.owner, upload.parentId, upload.name);
        if (existing) {
            if (!upload.force || existing->IsFolder()) throw NameTaken(upload.name);
            freed = existing->size;
        }
        capacity = items.CapacityOf(upload.owner);
    }
    if (!ledger_.Reserve(upload.owner, upload.size, capacity.total, capacity.used, freed)) throw NoCapacity();
}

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
    std::vector<std::string> replaced;
    // The content gets its final name first: a crash before the commit below leaves only an
    // unreferenced content file, never an item without content.
    blobs_.Place(incomingPath, file.id);
    try {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        FolderOf(items, upload.owner, upload.parentId);
        file.updateTime = UnixTime::NowMs();
        int64_t freed = 0;
        replaced = ClearPlace(items, upload.owner, upload.parentId, upload.name, StorageItem::kFile,
                              upload.force, {}, file.updateTime, freed);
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
    RemoveContents(replaced);
    return file;
}

void StorageWriter::Delete(int64_t owner, const std::string& id, const std::string& kind, bool force) {
    std::vector<std::string> removed;
    {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        const StorageItem item = ItemOf(items, owner, id);
        if (item.kind != kind)
            throw StorageError(HttpStatus::kBadRequest, "the item is a " + item.kind + ", not a " + kind);
        if (item.IsFolder() && !force && !items.Children(owner, id).empty()) {
            throw StorageError(HttpStatus::kConflict, "the folder is not empty");
        }
        removed = RemoveTree(items, item, UnixTime::NowMs());
        transaction.Commit();
    }
    RemoveContents(removed);
}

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

StorageItem StorageWriter::Move(int64_t owner, const std::string& id, const std::string& targetId,
                                bool force) {
    std::vector<std::string> replaced;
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
        if (items.Depth(owner, targetId) + 1 + items.Height(owner, id) > kMaxDepth) {
            throw StorageError(HttpStatus::kBadRequest, "folders nest too deep");
        }
        const int64_t now = UnixTime::NowMs();
        int64_t freed = 0;
        replaced = ClearPlace(items, owner, targetId, item.name, item.kind, force, id, now, freed);
        items.Place(owner, id, targetId, item.name, now);
        items.Touch(owner, item.parentId, now);
        items.Touch(owner, targetId, now);
        item.parentId = targetId;
        item.updateTime = now;
        transaction.Commit();
    }
    RemoveContents(replaced);
    return item;
}

StorageItem StorageWriter::Copy(int64_t owner, const std::string& id, const std::string& targetId,
                                bool force) {
    std::vector<std::string> replaced;
    std::vector<std::string> shared;
    StorageItem top;
    try {
        SqlTransaction transaction(database_);
        ItemStore items(database_);
        const StorageItem item = ItemOf(items, owner, id);
        FolderOf(items, owner, targetId);
        // Replacing an item by its own copy would only change its ids.
        if (item.parentId == targetId) throw NameTaken(item.name);
        if (item.IsFolder() && items.IsWithin(owner, targetId, id)) {
            throw StorageError(HttpStatus::kBadRequest, "a folder cannot be copied into itself");
        }
        if (items.Depth(owner, targetId) + 1 + items.Height(owner, id) > kMaxDepth) {
            throw StorageError(HttpStatus::kBadRequest, "folders nest too deep");
        }
        const std::vector<StorageItem> tree = items.Subtree(owner, id);
        int64_t bytes = 0;
        for (const StorageItem& below : tree) bytes += below.IsFolder() ? 0 : below.size;
        const int64_t now = UnixTime::NowMs();
        int64_t freed = 0;
        replaced = ClearPlace(items, owner, targetId, item.name, item.kind, force, id, now, freed);
        const auto capacity = items.CapacityOf(owner);
        if (bytes > ledger_.Free(owner, capacity.total, capacity.used)) throw NoCapacity();
        std::map<std::string, std::string> newIds{{item.parentId, targetId}};
        for (StorageItem copy : tree) {
            const std::string oldId = copy.id;
            copy.id = NewId();
            copy.parentId = newIds.at(copy.parentId);
            copy.updateTime = now;
            newIds[oldId] = copy.id;
            if (!copy.IsFolder()) {
                blobs_.Share(oldId, copy.id);
                shared.push_back(copy.id);
            }
            items.Insert(copy);
            if (oldId == id) top = copy;
        }
        items.AddUsed(owner, bytes);
        items.Touch(owner, targetId, now);
        transaction.Commit();
    } catch (...) {
        RemoveContents(shared);
        throw;
    }
    RemoveContents(replaced);
    return top;
}

}  // namespace yundrive
