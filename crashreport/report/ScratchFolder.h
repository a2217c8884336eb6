#pragma once

// A private folder below the system's temporary folder for the diagnostic collection's files,
// removed with its contents when the object goes or the tool is ended by a signal.

#include <memory>
#include <string>

#include "util/TemporaryFiles.h"

namespace crashreport {

// Names of scratch folders begin with this; six random characters follow.
extern const char* const kScratchFolderPrefix;  // "tzbugreport-"

class ScratchFolder {
public:
    // In the system's temporary folder ($TMPDIR, else /tmp).
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<TemporaryFiles::Registration> registration_;
};

}  // namespace crashreport
