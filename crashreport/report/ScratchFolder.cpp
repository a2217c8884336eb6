/*
 * Creates a uniquely named private folder in the temporary folder. It registers exactly that name
 * with TemporaryFiles, so the destructor or a termination signal removes it with its contents.
 */
#include "report/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>

namespace crashreport {

const char* const kScratchFolderPrefix = "tzbugreport-";

ScratchFolder::ScratchFolder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (temp / (std::string(kScratchFolderPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the XXXXXX inside pattern, which is why the string's own buffer is passed.
    if (!::mkdtemp(pattern.data())) return;  // made readable by its owner alone
    path_ = pattern;
    registration_ = std::make_unique<TemporaryFiles::Registration>(
        temp.string(), std::filesystem::path(path_).filename().string());
}

ScratchFolder::~ScratchFolder() {
    if (registration_) registration_->RemoveNow();
}

}  // namespace crashreport
