/*
 * Turns the storage service's JSON item objects into FileNodeInfo records, either as a flat list
 * of a folder's children or as an owned tree. Fill reads one object's members through CYunJson and
 * ReadUnsigned. AppendChildren and Build both find the "childs" array through ChildArray and call
 * Fill once per element. Build recurses, passing the path prefix down, and keeps each partial tree
 * in a TreePointer so that a failure at any depth hands it to ReleaseTreeInfo.
 */
#include "internal/CYunFileNodeReader.h"

#include <limits>
#include <memory>

#include "internal/CYunJson.h"

namespace vornelyun {
namespace {

// A whole number from 0 up that fits 64 bits; absent or null gives 0.
bool ReadUnsigned(const Json::Value& object, const char* key, std::uint64_t& value) {
    // A missing key reads as null, so an absent member and an explicit null both give 0. A
    // negative number, a fraction or a text fails.
    const Json::Value& member = object[key];
    if (member.isNull()) {
        value = 0;
        return true;
    }
    if (!member.isUInt64()) return false;
    value = member.asUInt64();
    return true;
}

// The result means three things: null with ok true is no children, null with ok false is a
// "childs" that is not an array, and a pointer is the array.
const Json::Value* ChildArray(const Json::Value& object, bool& ok) {
    ok = true;
    if (!object.isMember("childs") || object["childs"].isNull()) return nullptr;
    const Json::Value& childs = object["childs"];
    if (!childs.isArray()) {
        ok = false;
        return nullptr;
    }
    return &childs;
}

struct TreeDeleter {
    void operator()(TreeInfo* tree) const { ReleaseTreeInfo(tree); }
};
using TreePointer = std::unique_ptr<TreeInfo, TreeDeleter>;

TreePointer Build(const Json::Value& object, const std::wstring& prefix, bool isRoot) {
    if (!object.isObject()) return nullptr;
    // From here the TreePointer owns the node, so every early return below passes it to
    // ReleaseTreeInfo.
    TreePointer tree(new TreeInfo);
    tree->node = new FileNodeInfo;
    if (!CYunFileNodeReader::Fill(object, *tree->node)) return nullptr;
    // The root's emptied name makes every child prefix start with "\". For example, child "a" gets
    // path "\a" and its child "b" gets "\a\b".
    if (isRoot) tree->node->name.clear();
    tree->node->path = prefix + tree->node->name;
    bool ok = true;
    const Json::Value* childs = ChildArray(object, ok);
    if (!ok) return nullptr;
    if (childs) {
        const std::wstring childPrefix = prefix + tree->node->name + L"\\";
        tree->children.reserve(childs->size());
        for (const Json::Value& child : *childs) {
            TreePointer built = Build(child, childPrefix, false);
            if (!built) return nullptr;
            // Ownership moves into the children vector only after the subtree was built
            // completely.
            tree->children.push_back(built.release());
        }
    }
    return tree;
}

}  // namespace

bool CYunFileNodeReader::FileTimeFromUnixMilliseconds(std::uint64_t milliseconds, std::uint64_t& fileTime) {
    const std::uint64_t seconds = milliseconds / 1000;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // This keeps seconds × 10^7 + epoch within 64 bits, so any seconds value above 1833029933770
    // fails. For example, 1500 ms gives 1 s and so epoch + 10000000.
    if (seconds > (kMax - kUnixEpochAsFileTime) / kFileTimeUnitsPerSecond) return false;
    fileTime = seconds * kFileTimeUnitsPerSecond + kUnixEpochAsFileTime;
    return true;
}

bool CYunFileNodeReader::Fill(const Json::Value& object, FileNodeInfo& node) {
    if (!object.isObject()) return false;
    if (!CYunJson::ReadText(object, "id", node.id) || !CYunJson::ReadText(object, "name", node.name) ||
        !CYunJson::ReadText(object, "md5", node.md5) || !CYunJson::ReadText(object, "url", node.url) ||
        !CYunJson::ReadText(object, "fileType", node.fileType) ||
        !CYunJson::ReadText(object, "parentId", node.parentId))
        return false;
    std::uint64_t milliseconds = 0;
    if (!ReadUnsigned(object, "length", node.length) || !ReadUnsigned(object, "updateTime", milliseconds) ||
        !FileTimeFromUnixMilliseconds(milliseconds, node.updateTime))
        return false;
    std::wstring lock;
    if (!CYunJson::ReadText(object, "isLock", lock)) return false;
    // An absent "isLock" reads as empty text, which is not "n", so the item counts as locked.
    if (lock != L"n") node.attributes |= FileNodeInfo::Locked;
    return true;
}

bool CYunFileNodeReader::AppendChildren(const Json::Value& root, std::vector<FileNodeInfo>& nodes) {
    if (!root.isObject()) return false;
    bool ok = true;
    const Json::Value* childs = ChildArray(root, ok);
    if (!ok) return false;
    if (!childs) return true;
    // Nodes collect here first, so a failure partway through leaves `nodes` unchanged.
    std::vector<FileNodeInfo> read;
    read.reserve(childs->size());
    for (const Json::Value& child : *childs) {
        FileNodeInfo node;
        if (!Fill(child, node)) return false;
        read.push_back(node);
    }
    nodes.insert(nodes.end(), read.begin(), read.end());
    return true;
}

TreeInfo* CYunFileNodeReader::BuildTree(const Json::Value& root) {
    TreePointer tree = Build(root, std::wstring(), true);
    if (!tree) return nullptr;
    // Build left the root's path as the empty prefix plus the empty name.
    tree->node->path = L"\\";
    return tree.release();
}

}  // namespace vornelyun
