/*
 * Reads and writes the SQL items table of every user's folder tree and the per-user counters in
 * the users table. Every query binds the owner as ?1 and the item or parent id as ?2. That lets
 * the recursive kBelow prefix walk a subtree in SQL for several queries, while Depth and IsWithin
 * walk upward through repeated Find calls. The root has no row: Find builds it from
 * users.root_update_time, and Touch writes that column. Insert, InsertAll and Remove keep
 * users.item_count in step with the rows they add or delete.
 */
#include "ItemStore.h"

#include <algorithm>

namespace yundrive {

namespace {

// ReadItem reads columns by index in this order. A change here needs the same change in ReadItem
// and in the explicit column lists of Subtree and Descendants.
constexpr char kColumns[] = "id, owner, parent_id, name, kind, size, md5, is_lock, update_time";

StorageItem ReadItem(const SqlStatement& row) {
    StorageItem item;
    item.id = row.ColumnText(0);
    item.owner = row.ColumnInt(1);
    item.parentId = row.ColumnText(2);
    item.name = row.ColumnText(3);
    item.kind = row.ColumnText(4);
    item.size = row.ColumnInt(5);
    item.md5 = row.ColumnText(6);
    item.isLock = row.ColumnText(7);
    item.updateTime = row.ColumnInt(8);
    return item;
}

/// The ids of item ?2 of owner ?1 and of everything below it, with their level below it.
constexpr char kBelow[] =
    "WITH RECURSIVE below(id, level) AS ("
    "  SELECT id, 0 FROM items WHERE owner = ?1 AND id = ?2"
    "  UNION ALL"
    "  SELECT items.id, below.level + 1 FROM items JOIN below ON items.parent_id = below.id"
    "  WHERE items.owner = ?1"
    ") ";

std::string Select(const char* rest) { return std::string("SELECT ") + kColumns + " FROM items " + rest; }

}  // namespace

ItemStore::ItemStore(DriveDatabase& database) : database_(database) {}

std::optional<StorageItem> ItemStore::Find(int64_t owner, const std::string& id) {
    // The root is built from the owner's users row, keeping the default folder kind, empty name
    // and empty parent. An unknown owner gives no value.
    if (id == StorageItem::kRootId) {
        auto query = database_.Prepare("SELECT root_update_time FROM users WHERE id = ?1");
        query.Bind(1, owner);
        if (!query.Step()) return std::nullopt;
        StorageItem root;
        root.id = StorageItem::kRootId;
        root.owner = owner;
        root.updateTime = query.ColumnInt(0);
        return root;
    }
    auto query = database_.Prepare(Select("WHERE owner = ?1 AND id = ?2").c_str());
    query.Bind(1, owner).Bind(2, id);
    if (!query.Step()) return std::nullopt;
    return ReadItem(query);
}

std::optional<StorageItem> ItemStore::FindAnyOwner(const std::string& id) {
    auto query = database_.Prepare(Select("WHERE id = ?1").c_str());
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return ReadItem(query);
}

std::vector<StorageItem> ItemStore::Children(int64_t owner, const std::string& parentId) {
    // "kind = 'file'" is 0 for folders and 1 for files, so folders sort before files and each
    // group is then ordered by name.
    auto query =
        database_.Prepare(Select("WHERE owner = ?1 AND parent_id = ?2 ORDER BY kind = 'file', name").c_str());
    query.Bind(1, owner).Bind(2, parentId);
    std::vector<StorageItem> children;
    while (query.Step()) children.push_back(ReadItem(query));
    return children;
}

std::optional<StorageItem> ItemStore::FindChild(int64_t owner, const std::string& parentId,
                                                const std::string& name) {
    auto query = database_.Prepare(Select("WHERE owner = ?1 AND parent_id = ?2 AND name = ?3").c_str());
    query.Bind(1, owner).Bind(2, parentId).Bind(3, name);
    if (!query.Step()) return std::nullopt;
    return ReadItem(query);
}

std::optional<StorageItem> ItemStore::Resolve(int64_t owner, const std::vector<std::string>& names) {
    // Example: names {"App", "a.txt"} finds App under the root, then a.txt inside App. A missing
    // step, or a file met before the last name, gives no value; no names gives the root.
    auto current = Find(owner, StorageItem::kRootId);
    for (const std::string& name : names) {
        if (!current || !current->IsFolder()) return std::nullopt;
        current = FindChild(owner, current->id, name);
    }
    return current;
}

std::vector<StorageItem> ItemStore::Subtree(int64_t owner, const std::string& id) {
    // items.id is qualified because the join to below has an id column too. The root has no row,
    // so for "-1" kBelow's first SELECT finds nothing and the result is empty. Ordering by level
    // puts every folder before its contents.
    auto query =
        database_.Prepare((std::string(kBelow) +
                           "SELECT items.id, owner, parent_id, name, kind, size, md5, is_lock, update_time "
                           "FROM items JOIN below ON items.id = below.id ORDER BY below.level")
                              .c_str());
    query.Bind(1, owner).Bind(2, id);
    std::vector<StorageItem> items;
    while (query.Step()) items.push_back(ReadItem(query));
    return items;
}

std::vector<StorageItem> ItemStore::Descendants(int64_t owner, const std::string& id, int64_t limit) {
    // LIMIT ends the recursion too, so a huge tree costs no more than the limit.
    auto query = database_.Prepare(
        id == StorageItem::kRootId
            ? Select("WHERE owner = ?1 AND ?2 IS NOT NULL LIMIT ?3").c_str()
            : (std::string(kBelow) +
               "SELECT items.id, owner, parent_id, name, kind, size, md5, is_lock, update_time "
               "FROM items JOIN below ON items.id = below.id WHERE below.level > 0 LIMIT ?3")
                  .c_str());
    // The root branch lists every row of the owner, since every stored item lies below the root.
    // Its "?2 IS NOT NULL" only gives ?2 a use, so the same three Binds serve both branches. The
    // other branch drops level 0, the folder itself. Asking for limit + 1 rows lets a caller tell
    // exactly `limit` items from more.
    query.Bind(1, owner).Bind(2, id).Bind(3, limit + 1);
    std::vector<StorageItem> items;
    while (query.Step()) items.push_back(ReadItem(query));
    return items;
}

std::vector<StorageItem> ItemStore::Children(int64_t owner, const std::string& parentId, int64_t limit) {
    auto query = database_.Prepare(
        Select("WHERE owner = ?1 AND parent_id = ?2 ORDER BY kind = 'file', name LIMIT ?3").c_str());
    query.Bind(1, owner).Bind(2, parentId).Bind(3, limit + 1);
    std::vector<StorageItem> children;
    while (query.Step()) children.push_back(ReadItem(query));
    return children;
}

int64_t ItemStore::CountSubtree(int64_t owner, const std::string& id, int64_t limit) {
    auto query = database_.Prepare(
        (std::string(kBelow) + "SELECT COUNT(*) FROM (SELECT id FROM below LIMIT ?3)").c_str());
    query.Bind(1, owner).Bind(2, id).Bind(3, limit);
    return query.Step() ? query.ColumnInt(0) : 0;
}

std::vector<StorageItem> ItemStore::ChildrenBatch(int64_t owner, const std::string& parentId, int64_t limit) {
    // There is no ORDER BY: a batch is whichever matching rows come first, which is enough when
    // the caller removes them and asks again.
    auto query = database_.Prepare(Select("WHERE owner = ?1 AND parent_id = ?2 LIMIT ?3").c_str());
    query.Bind(1, owner).Bind(2, parentId).Bind(3, limit);
    std::vector<StorageItem> children;
    while (query.Step()) children.push_back(ReadItem(query));
    return children;
}

std::vector<std::pair<int64_t, std::string>> ItemStore::DetachedParents() {
    // Children of the root carry the parent "-1", which never has a row, so they are excluded
    // before the NOT EXISTS test. The search spans all owners.
    auto query = database_.Prepare(
        "SELECT DISTINCT owner, parent_id FROM items AS child WHERE parent_id != '-1' AND NOT EXISTS "
        "(SELECT 1 FROM items AS parent WHERE parent.id = child.parent_id)");
    std::vector<std::pair<int64_t, std::string>> parents;
    while (query.Step()) parents.emplace_back(query.ColumnInt(0), query.ColumnText(1));
    return parents;
}

int64_t ItemStore::ItemCount(int64_t owner) {
    auto query = database_.Prepare("SELECT item_count FROM users WHERE id = ?1");
    query.Bind(1, owner);
    return query.Step() ? query.ColumnInt(0) : 0;
}

namespace {

void AddItemCount(DriveDatabase& database, int64_t owner, int64_t delta) {
    // MAX(0, ...) keeps the count from going below zero when a negative delta overshoots.
    auto update = database.Prepare("UPDATE users SET item_count = MAX(0, item_count + ?2) WHERE id = ?1");
    update.Bind(1, owner).Bind(2, delta);
    update.Run();
}

}  // namespace

int ItemStore::Height(int64_t owner, const std::string& id) {
    // Level 0 is the item itself, so a file gives 0, and a folder holding a folder that holds a
    // file gives 2.
    auto query = database_.Prepare((std::string(kBelow) + "SELECT MAX(level) FROM below").c_str());
    query.Bind(1, owner).Bind(2, id);
    return query.Step() ? static_cast<int>(query.ColumnInt(0)) : 0;
}

int ItemStore::Depth(int64_t owner, const std::string& id) {
    // Each step is one Find on the current parent id. If the chain breaks, the loop stops and
    // returns the steps counted so far. Example: an item in "App" under the root gives 2.
    int depth = 0;
    std::string current = id;
    while (current != StorageItem::kRootId) {
        const auto item = Find(owner, current);
        if (!item) break;
        current = item->parentId;
        ++depth;
    }
    return depth;
}

bool ItemStore::IsWithin(int64_t owner, const std::string& id, const std::string& ancestorId) {
    std::string current = id;
    for (;;) {
        // ancestorId is tested before the root check. So IsWithin(owner, x, x) is true, and with
        // ancestorId "-1" it is true for any item whose chain reaches the root.
        if (current == ancestorId) return true;
        if (current == StorageItem::kRootId) return false;
        const auto item = Find(owner, current);
        if (!item) return false;
        current = item->parentId;
    }
}

int64_t ItemStore::LatestChange(int64_t owner, const std::string& id) {
    const auto item = Find(owner, id);
    if (!item) return 0;
    // For the root, one MAX over all the owner's rows replaces the CTE, which cannot start from
    // the rowless root; for any other id the CTE includes the item itself. The item's own time,
    // for the root its root_update_time, also enters the max.
    auto query = database_.Prepare(
        id == StorageItem::kRootId
            ? "SELECT MAX(update_time) FROM items WHERE owner = ?1 AND ?2 IS NOT NULL"
            : (std::string(kBelow) + "SELECT MAX(update_time) FROM items JOIN below ON items.id = below.id")
                  .c_str());
    query.Bind(1, owner).Bind(2, id);
    const int64_t below = query.Step() ? query.ColumnInt(0) : 0;
    return std::max(item->updateTime, below);
}

namespace {

constexpr char kInsert[] =
    "INSERT INTO items (id, owner, parent_id, name, kind, size, md5, is_lock, update_time) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

void BindItem(SqlStatement& insert, const StorageItem& item) {
    insert.Bind(1, item.id)
        .Bind(2, item.owner)
        .Bind(3, item.parentId)
        .Bind(4, item.name)
        .Bind(5, item.kind)
        .Bind(6, item.size)
        .Bind(7, item.md5)
        .Bind(8, item.isLock)
        .Bind(9, item.updateTime);
}

}  // namespace

void ItemStore::Insert(const StorageItem& item) {
    auto insert = database_.Prepare(kInsert);
    BindItem(insert, item);
    insert.Run();
    AddItemCount(database_, item.owner, 1);
}

void ItemStore::InsertAll(const std::vector<StorageItem>& items, size_t begin, size_t end) {
    if (begin >= end) return;
    // One prepared statement is reused, with Reset between rows. The count is added to
    // items[begin].owner, so the range must hold a single owner's items; an empty range writes
    // nothing.
    auto insert = database_.Prepare(kInsert);
    for (size_t i = begin; i < end; ++i) {
        BindItem(insert, items[i]);
        insert.Run();
        insert.Reset();
    }
    AddItemCount(database_, items[begin].owner, static_cast<int64_t>(end - begin));
}

void ItemStore::Remove(int64_t owner, const std::vector<std::string>& ids) {
    int64_t removed = 0;
    for (const std::string& id : ids) {
        auto remove = database_.Prepare("DELETE FROM items WHERE owner = ?1 AND id = ?2");
        remove.Bind(1, owner).Bind(2, id);
        remove.Run();
        // Changes() counts the rows actually deleted, so an unknown id, or another owner's id,
        // lowers no count.
        removed += database_.Changes();
    }
    AddItemCount(database_, owner, -removed);
}

void ItemStore::Place(int64_t owner, const std::string& id, const std::string& parentId,
                      const std::string& name, int64_t now) {
    auto update = database_.Prepare(
        "UPDATE items SET parent_id = ?3, name = ?4, update_time = ?5 WHERE owner = ?1 AND id = ?2");
    update.Bind(1, owner).Bind(2, id).Bind(3, parentId).Bind(4, name).Bind(5, now);
    update.Run();
}

void ItemStore::Touch(int64_t owner, const std::string& folderId, int64_t now) {
    // The root's change time lives in users.root_update_time. "?2 IS NOT NULL" gives ?2 a use
    // there, so one Bind sequence serves both statements.
    auto update =
        database_.Prepare(folderId == StorageItem::kRootId
                              ? "UPDATE users SET root_update_time = ?3 WHERE id = ?1 AND ?2 IS NOT NULL"
                              : "UPDATE items SET update_time = ?3 WHERE owner = ?1 AND id = ?2");
    update.Bind(1, owner).Bind(2, folderId).Bind(3, now);
    update.Run();
}

ItemStore::Capacity ItemStore::CapacityOf(int64_t owner) {
    auto query = database_.Prepare("SELECT total_cap, used_cap FROM users WHERE id = ?1");
    query.Bind(1, owner);
    Capacity capacity;
    // An owner without a users row gets a total and used of 0.
    if (query.Step()) {
        capacity.total = query.ColumnInt(0);
        capacity.used = query.ColumnInt(1);
    }
    return capacity;
}

void ItemStore::AddUsed(int64_t owner, int64_t delta) {
    // MAX(0, ...) clamps the used bytes at zero when a removal's delta exceeds them.
    auto update = database_.Prepare("UPDATE users SET used_cap = MAX(0, used_cap + ?2) WHERE id = ?1");
    update.Bind(1, owner).Bind(2, delta);
    update.Run();
}

}  // namespace yundrive
