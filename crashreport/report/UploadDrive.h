#pragma once

// The few drive operations the report sender needs, so its folder logic can be followed step by
// step against a recording double as well as against the real drive.

#include <string>

namespace crashreport {

class UploadDrive {
public:
    virtual ~UploadDrive() = default;
    // 0 and the item's id, 300 when the path does not exist, another code on failure.
    virtual int Lookup(const std::string& path, std::string& id) = 0;
    // 0 when the folder was made.
    virtual int MakeDir(const std::string& parentId, const std::string& name) = 0;
    // Uploads the local file into the folder under name; the drive's result.
    virtual int Upload(const std::string& localPath, const std::string& parentId,
                       const std::string& name) = 0;
};

// Missing-path answer of the drive's lookups.
constexpr int kPathNotFound = 300;

// Makes sure /softName/softVersion exists (folder first, created under the root "-1" with its
// leading '/', then the version folder), as the drive's report folders are laid out.
bool EnsureUploadFolder(UploadDrive& drive, const std::string& softName, const std::string& softVersion);

// Looks the version folder up and uploads the archive into it under its file name.
bool UploadReport(UploadDrive& drive, const std::string& softName, const std::string& softVersion,
                  const std::string& zipPath);

}  // namespace crashreport
