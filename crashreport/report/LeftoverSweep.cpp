/*
 * Removes what interrupted runs left behind: partial archives in each archive folder and scratch
 * folders in the temporary folder. SweepLeftovers turns maxAge into one cutoff time and passes it
 * to SweepFolder for each folder, together with the prefix and the kind of entry to match, then
 * adds up the counts.
 */
#include "report/LeftoverSweep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "report/ScratchFolder.h"
#include "util/ZipArchiveWriter.h"

namespace crashreport {
namespace {

enum class Kind { File, Folder };

// Removes the entries of folder whose names begin with prefix, of the given kind, owned by this
// user and last
// changed before cutoff. Links are never followed.
int SweepFolder(const std::string& folder, const std::string& prefix, Kind kind, std::time_t cutoff) {
    if (folder.empty()) return 0;
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat info = {};
        // lstat reads the entry itself, so a link carrying the prefix is neither a regular file
        // nor a folder and is skipped below. The zip library's temporary files begin with the
        // partial name, so they match the archive prefix too.
        if (::lstat(it->path().c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
        const bool rightKind = kind == Kind::File ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
        if (!rightKind || info.st_mtime >= cutoff) continue;
        std::error_code removeError;
        if (std::filesystem::remove_all(it->path(), removeError) > 0 && !removeError) ++removed;
    }
    return removed;
}

}  // namespace

int SweepLeftovers(const std::vector<std::string>& archiveFolders, const std::string& tempFolder,
                   std::chrono::seconds maxAge) {
    // With the default 24 hours, the cutoff is the present time minus 86400 seconds. An entry
    // changed exactly at the cutoff is kept, because st_mtime >= cutoff skips it.
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(maxAge.count());
    int removed = 0;
    for (const auto& folder : archiveFolders)
        removed += SweepFolder(folder, kPartialArchivePrefix, Kind::File, cutoff);
    removed += SweepFolder(tempFolder, kScratchFolderPrefix, Kind::Folder, cutoff);
    return removed;
}

}  // namespace crashreport
