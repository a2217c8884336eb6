#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "file/FileNodeInfo.h"
#include "file/TreeInfo.h"

namespace vornelyun {

// Reads the storage service's JSON descriptions of items into FileNodeInfo records and trees.
// Every reader returns false when the JSON does not have the expected shape (the caller's 700).
class CYunFileNodeReader {
public:
    // Windows file time of 1970-01-01 UTC (100 ns intervals since 1601).
    static constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
    static constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ull;

    // Fills `node` from `object`.
    //
    // Notes:
    //  1. "id", "name", "md5", "url", "fileType", "parentId": texts (absent or null: empty).
    //  2. "length": a whole number from 0 up (absent or null: 0).
    //  3. "updateTime": milliseconds since 1970 as a whole number from 0 up; stored as a Windows
    //     file time of the whole seconds (the milliseconds are dropped).
    //  4. "isLock": a text; anything but "n" (absent included) sets the Locked bit; set bits
    //     stay.
    //  5. `path` is not touched. On false `node` may be partly filled.
    static bool Fill(const Json::Value& object, FileNodeInfo& node);

    // Windows file time for `milliseconds` since 1970; false when it does not fit 64 bits.
    static bool FileTimeFromUnixMilliseconds(std::uint64_t milliseconds, std::uint64_t& fileTime);

    // Appends one node per element of the root object's "childs" array (nothing without it).
    // All or nothing: on false `nodes` is unchanged.
    static bool AppendChildren(const Json::Value& root, std::vector<FileNodeInfo>& nodes);

    // A new tree for the folder object `root`: its name emptied, its path "\", each node's
    // path its parent's prefix and name joined by "\". Null when the JSON is not a tree.
    static TreeInfo* BuildTree(const Json::Value& root);
};

}  // namespace vornelyun
