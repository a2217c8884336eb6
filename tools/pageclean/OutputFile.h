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
#include <memory>
#include <string>

#include "OutputKind.h"

namespace pageclean {

// One output under way: created hidden beside its target, renamed onto it by Commit, removed
// when dropped uncommitted.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the parent folders and the hidden file; answers a descriptor open for reading and
    // writing (a TIFF writer reads back its directories), or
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

class TiffWriter;

// A cleaned image file written atomically, each page in the kind chosen for it: a TIFF takes
// every page given, in order; the other containers take one.
class ImageFileWriter {
public:
    ImageFileWriter(const std::filesystem::path& target, const std::string& container, int pageCount = 1);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    bool AddPage(const cv::Mat& image, const OutputKind& kind, std::string& error);
    // The file under its name; nothing of it is left when this fails or is never called.
    bool Commit(std::string& error);

    const std::filesystem::path& Target() const { return file_.Target(); }

private:
    TemporaryFile file_;
    std::string container_;
    int pageCount_;
    int fd_ = -1;
    int pages_ = 0;
    std::unique_ptr<TiffWriter> tiff_;
};

// Pictures made by pageclean (annotations, report pages): encoded by the target's extension
// (.png, .tif/.tiff, .jpg/.jpeg at quality 95, .pnm as PGM or PPM) and written atomically.
// Creates missing parent folders.
bool WriteImageAtomically(const std::filesystem::path& target, const cv::Mat& image, std::string& error);

// Ends the process with the status now, after removing every temporary file in flight. Safe in a
// signal handler: it waits only for renames and creations already begun (a few system calls) and
// makes every later one wait for the end.
[[noreturn]] void StopNowLeavingNoTemporaries(int status);

}  // namespace pageclean
