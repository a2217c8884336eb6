/*
 * Turns stored items into the JSON objects of the storage answers. Node gives one item's fields,
 * and Listing adds one level of children under "childs". Tree groups a flat list of descendants by
 * parent id, sorts each group, then recurses from the folder through Build. File urls come from
 * the caller's UrlOf, which is called only for files.
 */
#include "ItemJson.h"

#include <algorithm>
#include <map>

namespace yundrive {

namespace {

constexpr char kChildren[] = "childs";

using ChildrenByParent = std::map<std::string, std::vector<const StorageItem*>>;

// A child that is a folder recurses with its own id as the map key, while a file ends the branch.
// A folder with no map entry still gets an empty "childs" array rather than none.
Json::Value Build(const StorageItem& folder, const ChildrenByParent& children, const ItemJson::UrlOf& urlOf) {
    Json::Value node = ItemJson::Node(folder, urlOf);
    node[kChildren] = Json::Value(Json::arrayValue);
    const auto found = children.find(folder.id);
    if (found == children.end()) return node;
    // Nesting is bounded by the writer's depth limit, so the recursion is too.
    for (const StorageItem* child : found->second) {
        node[kChildren].append(child->IsFolder() ? Build(*child, children, urlOf)
                                                 : ItemJson::Node(*child, urlOf));
    }
    return node;
}

}  // namespace

Json::Value ItemJson::Node(const StorageItem& item, const UrlOf& urlOf) {
    Json::Value node(Json::objectValue);
    node["id"] = item.id;
    node["name"] = item.name;
    node["fileType"] = item.kind;
    node["parentId"] = item.parentId;
    node["length"] = Json::Value::UInt64(item.size);
    node["md5"] = item.md5;
    node["url"] = item.IsFolder() ? std::string() : urlOf(item);
    node["isLock"] = item.isLock;
    node["updateTime"] = Json::Value::Int64(item.updateTime);
    return node;
}

Json::Value ItemJson::Listing(const StorageItem& folder, const std::vector<StorageItem>& children,
                              const UrlOf& urlOf) {
    Json::Value node = Node(folder, urlOf);
    node[kChildren] = Json::Value(Json::arrayValue);
    for (const StorageItem& child : children) node[kChildren].append(Node(child, urlOf));
    return node;
}

Json::Value ItemJson::Tree(const StorageItem& folder, const std::vector<StorageItem>& below,
                           const UrlOf& urlOf) {
    ChildrenByParent children;
    // The map holds pointers into `below`, so `below` must live until Build returns. An item whose
    // parent is neither `folder` nor reached from it is never visited.
    for (const StorageItem& item : below) children[item.parentId].push_back(&item);
    // Folders first, then files, each by name, as in listings.
    for (auto& entry : children) {
        std::sort(entry.second.begin(), entry.second.end(), [](const StorageItem* a, const StorageItem* b) {
            if (a->IsFolder() != b->IsFolder()) return a->IsFolder();
            return a->name < b->name;
        });
    }
    return Build(folder, children, urlOf);
}

}  // namespace yundrive
