#include "util/ZipArchiveWriter.h"

#include <zip.h>

#include <filesystem>

namespace crashreport {

ZipArchiveWriter::ZipArchiveWriter(std::string archivePath) : archivePath_(std::move(archivePath)) {}

void ZipArchiveWriter::AddFile(const std::string& entryName, const std::string& sourcePath) {
    for (auto& entry : entries_) {
        if (entry.first == entryName) {
            entry.second = sourcePath;
            return;
        }
    }
    entries_.emplace_back(entryName, sourcePath);
}

bool ZipArchiveWriter::Save() {
    int error = 0;
    zip_t* archive = zip_open(archivePath_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    bool complete = true;
    for (const auto& [name, source] : entries_) {
        std::error_code fsError;
        if (!std::filesystem::is_regular_file(source, fsError)) {
            complete = false;
            continue;
        }
        zip_source_t* data = zip_source_file(archive, source.c_str(), 0, -1);
        if (!data) {
            complete = false;
            continue;
        }
        if (zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            complete = false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return complete;
}

}  // namespace crashreport
