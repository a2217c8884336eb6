/*
 * Lays out report folders on an UploadDrive as /softName/softVersion and uploads archives into
 * them. When the plain name is taken, the name is stamped with local time. EnsureUploadFolder
 * creates the folders; UploadReport only looks the version folder up.
 */
#include "report/UploadDrive.h"

#include <ctime>

#include "platform/Clock.h"
#include "platform/FileNames.h"

namespace crashreport {
namespace {

constexpr const char* kRootId = "-1";

std::string FolderOf(const std::string& softName) { return "/" + softName; }
std::string VersionFolderOf(const std::string& softName, const std::string& softVersion) {
    return FolderOf(softName) + "/" + softVersion;
}

}  // namespace

std::string StampedArchiveName(const std::string& name, std::int64_t secondsSince1970) {
    const std::time_t when = static_cast<std::time_t>(secondsSince1970);
    std::tm local = {};
    char stamp[32] = "";
    if (!::localtime_r(&when, &local) || std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local) == 0)
        return name;
    const auto dot = name.rfind('.');
    // A name without a dot, or whose only dot is its first character (such as ".zip"), gets the
    // stamp at its end.
    if (dot == std::string::npos || dot == 0) return name + " " + stamp;
    return name.substr(0, dot) + " " + stamp + name.substr(dot);
}

bool EnsureUploadFolder(UploadDrive& drive, const std::string& softName, const std::string& softVersion) {
    std::string id;
    const int version = drive.Lookup(VersionFolderOf(softName, softVersion), id);
    if (version == 0) return true;
    if (version != kPathNotFound) return false;
    const std::string folder = FolderOf(softName);
    // Trace: the version folder answers 300, and the softName folder is missing too. It is made
    // under the root, looked up again for its id, and then the version folder is made inside it.
    // Any other code returns false.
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
    const std::string name = platform::FileLogicName(zipPath);
    // The upload's result is not returned. True means only that the version folder was found.
    if (drive.Upload(zipPath, id, name) == kNameTaken)
        drive.Upload(zipPath, id, StampedArchiveName(name, platform::NowSeconds()));
    return true;
}

}  // namespace crashreport
