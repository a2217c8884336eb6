#pragma once

// Writes result files so that a reader never sees half of one: the bytes go to a hidden
// temporary name in the target folder, are flushed to the disk, and only then take the target
// name. A failed write (a full disk, a vanished folder) removes the temporary file, leaves any
// earlier file of that name as it was, and says why. So a file present under its own name is
// complete, which is what lets a rerun skip it.
//
// The temporaries in flight are known to StopNowLeavingNoTemporaries, so a run stopped at once
// (a second Ctrl-C) removes them on its way out instead of leaving half files behind.

#include <opencv2/core.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

namespace pageclean {

// One output under way: created hidden beside its target, renamed onto it by Commit, removed
// when dropped uncommitted.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the parent folders and the hidden file; answers a descriptor open for writing, or
    // -1 with the reason. The descriptor belongs to the caller until Commit.
    int Create(std::string& error);
    // Flushes the descriptor to the disk, closes it and gives the file its target name.
    bool Commit(int fd, std::string& error);

    const std::filesystem::path& Path() const { return temporary_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int slot_ = -1;  // place in the table of temporaries in flight
    bool created_ = false;
};

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes, std::string& error);

// Encodes by the target's extension (.png, .tif/.tiff, .jpg/.jpeg at quality 95, .pnm as PGM or
// PPM) and writes atomically. Creates missing parent folders.
bool WriteImageAtomically(const std::filesystem::path& target, const cv::Mat& image, std::string& error);

// Ends the process with the status now, after removing every temporary file in flight. Safe in a
// signal handler: it waits only for renames and creations already begun (a few system calls) and
// makes every later one wait for the end.
[[noreturn]] void StopNowLeavingNoTemporaries(int status);

}  // namespace pageclean
