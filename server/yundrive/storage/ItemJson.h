#pragma once

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "StorageItem.h"

namespace yundrive {

/// The JSON form of items in the storage answers:
///
///     {"id": text, "name": text, "fileType": "file" | "folder", "parentId": text,
///      "length": number (bytes), "md5": text (lower-case hex; "" for folders),
///      "url": text (download address; "" for folders), "isLock": "n" | "p",
///      "updateTime": number (milliseconds since 1970)}
///
/// Listings add the children as an array "childs"; trees nest it at every level.
class ItemJson {
public:
    /// The download address of a file item.
    using UrlOf = std::function<std::string(const StorageItem&)>;

    static Json::Value Node(const StorageItem& item, const UrlOf& urlOf);

    /// `folder` with its `children` (one level).
    static Json::Value Listing(const StorageItem& folder, const std::vector<StorageItem>& children,
                               const UrlOf& urlOf);

    /// `folder` with everything below it; `below` holds every descendant in any order.
    static Json::Value Tree(const StorageItem& folder, const std::vector<StorageItem>& below,
                            const UrlOf& urlOf);
};

}  // namespace yundrive
