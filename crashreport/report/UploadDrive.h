#pragma once

// The few drive operations the report sender needs, so its folder logic can be followed step by
// step against a recording double as well as against the real drive.

#include <cstdint>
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
// The drive's answer to an upload whose name is taken in the folder.
constexpr int kNameTaken = 409;

// The name an archive is sent under when its own is taken: "Host(V3.2.1.0).zip" at
// 2026-12-14 10:31:07 local time becomes "Host(V3.2.1.0) 2026-12-14 10-31-07.zip".
std::string StampedArchiveName(const std::string& name, std::int64_t secondsSince1970);

// Makes sure /softName/softVersion exists (folder first, created under the root "-1" with its
// leading '/', then the version folder), as the drive's report folders are laid out.
bool EnsureUploadFolder(UploadDrive& drive, const std::string& softName, const std::string& softVersion);

// Looks the version folder up and uploads the archive into it under its file name. When that
// name is taken (a host that names every dump alike), the archive is sent once more under its
// name stamped with the present time (platform::NowSeconds): a report never replaces another.
bool UploadReport(UploadDrive& drive, const std::string& softName, const std::string& softVersion,
                  const std::string& zipPath);

}  // namespace crashreport
