#pragma once
#include <string>

namespace vornelyun {

// The process's last successful folder-tree answer, keyed by the folder id it describes.
// Shared by every file service of the process; locked, so concurrent services cannot tear it.
class CYunTreeCache {
public:
    // The kept answer for `folderId`; false when the cache holds none for that folder.
    static bool Find(const std::wstring& folderId, std::string& body);
    // Keeps `body` as the answer for `folderId`, replacing any earlier one.
    static void Keep(const std::wstring& folderId, const std::string& body);
    // Forgets the kept answer.
    static void Clear();
};

}  // namespace vornelyun
