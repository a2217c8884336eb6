#pragma once

// Writes a zip archive of whole files and short texts, each stored under the entry name it is
// given (no folders are added). Files are read when the archive is saved; a source that cannot
// be read then is left out, while the other entries are still written.
//
// The archive is first written under a hidden temporary name beside it (PartialPathOf) and only
// renamed to its own name once complete, so a name that exists is a whole archive, and a run
// killed while writing leaves a file that is recognisably partial. Both are readable by their
// owner alone: an archive holds a memory dump of the user's session.

#include <string>
#include <utility>
#include <vector>

namespace crashreport {

// Names of partial archives begin with this; the archive's own name follows.
extern const char* const kPartialArchivePrefix;  // ".tzbugreport-partial-"

class ZipArchiveWriter {
public:
    explicit ZipArchiveWriter(std::string archivePath);

    // Adds sourcePath under entryName; a later entry of the same name replaces the earlier one.
    void AddFile(const std::string& entryName, const std::string& sourcePath);
    // Adds text as the content of entryName (same replacement rule).
    void AddText(const std::string& entryName, const std::string& text);

    // Writes the archive (replacing a file of that name). True when the archive was written;
    // false when it could not be, and then no file of its name or partial name is left.
    bool Save();

    // The sources that could not be read at the last Save.
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

    // Whether path is a regular file this process can open for reading.
    static bool IsReadableFile(const std::string& path);

    // Where the archive at archivePath is written until it is complete. The zip library's own
    // temporary file for it is this path followed by a '.' and a random suffix.
    static std::string PartialPathOf(const std::string& archivePath);

private:
    struct Entry {
        std::string name;
        std::string source;  // a file path, or the content itself when isText
        bool isText = false;
    };
    void Put(Entry entry);
    bool Write(const std::string& path);

    std::string archivePath_;
    std::vector<Entry> entries_;
    std::vector<std::string> leftOut_;
};

}  // namespace crashreport
