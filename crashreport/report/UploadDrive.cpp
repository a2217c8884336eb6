#include "report/UploadDrive.h"

#include "platform/FileNames.h"

namespace crashreport {
namespace {

constexpr const char* kRootId = "-1";

std::string FolderOf(const std::string& softName) { return "/" + softName; }
std::string VersionFolderOf(const std::string& softName, const std::string& softVersion) {
    return FolderOf(softName) + "/" + softVersion;
}

}  // namespace

bool EnsureUploadFolder(UploadDrive& drive, const std::string& softName, const std::string& softVersion) {
    std::string id;
    const int version = drive.Lookup(VersionFolderOf(softName, softVersion), id);
    if (version == 0) return true;
    if (version != kPathNotFound) return false;
    const std::string folder = FolderOf(softName);
    int found = drive.Lookup(folder, id);
    if (found == kPathNotFound) {
        if (drive.MakeDir(kRootId, folder) != 0) return false;
        found = drive.Lookup(folder, id);
    }
    if (found != 0) return false;
    return drive.MakeDir(id, softVersion) == 0;
}

bool UploadReport(UploadDrive& drive, const std::string& softName, const std::string& softVersion,
                  const std::string& zipPath) {
    std::string id;
    if (drive.Lookup(VersionFolderOf(softName, softVersion), id) != 0) return false;
    drive.Upload(zipPath, id, platform::FileLogicName(zipPath));
    return true;
}

}  // namespace crashreport
