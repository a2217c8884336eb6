#pragma once

// Writes a zip archive of whole files, each stored under the entry name it is given (no folders
// are added). Files are read when the archive is saved; a source that cannot be read then is
// left out and Save() answers false, while the other entries are still written.

#include <string>
#include <utility>
#include <vector>

namespace crashreport {

class ZipArchiveWriter {
public:
    explicit ZipArchiveWriter(std::string archivePath);

    // Adds sourcePath under entryName; a later entry of the same name replaces the earlier one.
    void AddFile(const std::string& entryName, const std::string& sourcePath);

    // Writes the archive (replacing a file of that name). True when every entry was written.
    bool Save();

private:
    std::string archivePath_;
    std::vector<std::pair<std::string, std::string>> entries_;  // entry name, source path
};

}  // namespace crashreport
