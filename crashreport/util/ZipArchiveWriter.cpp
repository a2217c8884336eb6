/*
 * Collects named entries, files by path or texts in memory, and writes them with libzip into a
 * hidden partial file beside the target. That file is renamed onto the archive path only once it
 * is complete. While it is written, the partial file is registered with TemporaryFiles and created
 * under an owner-only umask. Files that could not be stored are listed in leftOut_.
 */
#include "util/ZipArchiveWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "util/TemporaryFiles.h"

namespace crashreport {

const char* const kPartialArchivePrefix = ".tzbugreport-partial-";

namespace {

constexpr mode_t kOwnerOnlyMask = 077;

// The zip library creates its temporary file with the process's umask; while an archive is
// written every file it makes is the owner's alone.
class OwnerOnlyUmask {
public:
    // umask is process-wide, so files any other thread creates meanwhile also get the owner-only
    // mask. The destructor restores the previous mask.
    OwnerOnlyUmask() : previous_(::umask(kOwnerOnlyMask)) {}
    ~OwnerOnlyUmask() { ::umask(previous_); }
    OwnerOnlyUmask(const OwnerOnlyUmask&) = delete;
    OwnerOnlyUmask& operator=(const OwnerOnlyUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace

ZipArchiveWriter::ZipArchiveWriter(std::string archivePath) : archivePath_(std::move(archivePath)) {}

void ZipArchiveWriter::Put(Entry entry) {
    // An entry whose name is already used replaces the earlier one in its original position, so
    // names stay unique.
    for (auto& existing : entries_) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

void ZipArchiveWriter::AddFile(const std::string& entryName, const std::string& sourcePath) {
    Put({entryName, sourcePath, false});
}

void ZipArchiveWriter::AddText(const std::string& entryName, const std::string& text) {
    Put({entryName, text, true});
}

bool ZipArchiveWriter::IsReadableFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path, std::ios::binary).is_open();
}

std::string ZipArchiveWriter::PartialPathOf(const std::string& archivePath) {
    const auto slash = archivePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // "/x/a.zip" gives "/x/.tzbugreport-partial-a.zip", and a path without a slash gets the prefix
    // at its start. Staying in the same folder keeps the later rename on one file system.
    return archivePath.substr(0, nameStart) + kPartialArchivePrefix + archivePath.substr(nameStart);
}

bool ZipArchiveWriter::Write(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& entry : entries_) {
        zip_source_t* data = nullptr;
        if (entry.isText) {
            // The text stays in entries_ until the archive is closed.
            data = zip_source_buffer(archive, entry.source.data(), entry.source.size(), 0);
        } else if (IsReadableFile(entry.source)) {
            data = zip_source_file(archive, entry.source.c_str(), 0, -1);
        }
        if (!data) {
            // A missing or unreadable file is recorded and skipped; the archive is still written
            // with the remaining entries.
            if (!entry.isText) leftOut_.push_back(entry.source);
            continue;
        }
        if (zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            if (!entry.isText) leftOut_.push_back(entry.source);
        }
    }
    if (zip_close(archive) != 0) {
        // zip_close frees the handle only on success; on failure, zip_discard frees it without
        // writing.
        zip_discard(archive);
        return false;
    }
    return true;
}

bool ZipArchiveWriter::Save() {
    leftOut_.clear();
    const std::string partial = PartialPathOf(archivePath_);
    const std::filesystem::path partialPath(partial);
    // Until the rename, a termination signal takes the partial archive and the zip library's
    // temporary file (the partial name with a suffix) with it.
    TemporaryFiles::Registration temporary(partialPath.parent_path().string(),
                                           partialPath.filename().string());
    bool written = false;
    try {
        {
            OwnerOnlyUmask privateFiles;
            written = Write(partial);
        }
        std::error_code error;
        if (written) {
            // Limits the archive to owner read and write. A failure here counts as not written, so
            // the partial file is removed below.
            std::filesystem::permissions(
                partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
            written = !error && std::rename(partial.c_str(), archivePath_.c_str()) == 0;
        }
    } catch (...) {
        temporary.RemoveNow();
        throw;
    }
    if (!written) temporary.RemoveNow();
    return written;
}

}  // namespace crashreport
