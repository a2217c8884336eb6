/*
 * Keeps item contents as files under a private root. An upload is created under a random name in
 * the incoming folder, and Place renames it to root/<first two id characters>/<id>. Share adds a
 * hard link, or a copy, under a new id, and Sweep deletes leftovers. Each name change is followed
 * by an fsync of its folder, either at once or batched through SyncShards. Failed system calls
 * become std::runtime_error carrying strerror(errno).
 */
#include "BlobFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "Codec.h"
#include "SecureRandom.h"

namespace yundrive {

namespace fs = std::filesystem;

namespace {

/// Random bytes in the name of an incoming file.
constexpr size_t kIncomingNameBytes = 16;
constexpr char kIncomingSuffix[] = ".part";
/// Characters of an id that name its sub-folder.
constexpr size_t kShardChars = 2;

// An existing folder is accepted as it is; its mode is not changed.
void MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
}

// Reads errno when called, so it must be built right after the failing call.
std::runtime_error Failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

/// Makes a rename or link inside `folder` durable.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is left unsynced rather than reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Id "ab12" gives shard "ab"; an id shorter than two characters is its own shard.
std::string ShardOf(const std::string& id) { return id.substr(0, std::min(kShardChars, id.size())); }

}  // namespace

BlobFolder::BlobFolder(const std::string& dataDirectory)
    : root_(dataDirectory + "/" + kFolderName), incoming_(root_ + "/" + kIncomingName) {
    MakePrivateFolder(root_);
    MakePrivateFolder(incoming_);
}

std::string BlobFolder::PathOf(const std::string& id) const { return root_ + "/" + ShardOf(id) + "/" + id; }

int BlobFolder::CreateIncoming(std::string& path) const {
    // 16 random bytes give a 32-digit hex name plus ".part". O_EXCL makes a name clash fail
    // instead of reusing an existing file.
    path = incoming_ + "/" + Codec::ToHex(SecureRandom::Bytes(kIncomingNameBytes)) + kIncomingSuffix;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw Failure("cannot create", path);
    return fd;
}

void BlobFolder::Place(const std::string& incomingPath, const std::string& id) const {
    const std::string shard = root_ + "/" + ShardOf(id);
    // The shard folder must exist before rename can put the file into it.
    MakePrivateFolder(shard);
    if (::rename(incomingPath.c_str(), PathOf(id).c_str()) != 0) throw Failure("cannot move", incomingPath);
    SyncFolder(shard);
}

void BlobFolder::Share(const std::string& fromId, const std::string& toId, Durability durability) const {
    const std::string shard = root_ + "/" + ShardOf(toId);
    MakePrivateFolder(shard);
    if (::link(PathOf(fromId).c_str(), PathOf(toId).c_str()) != 0) {
        // A content copied tens of thousands of times reaches the file system's link limit:
        // the copy gets a content of its own.
        if (errno != EMLINK) throw Failure("cannot link", PathOf(fromId));
        // copy_file reports through ec, not errno, so its code is copied into errno for Failure.
        std::error_code ec;
        if (!fs::copy_file(PathOf(fromId), PathOf(toId), ec)) {
            errno = ec.value();
            throw Failure("cannot copy", PathOf(fromId));
        }
        // Flushes the copied bytes, which a link never needs; a copy that cannot be reopened is
        // left unflushed.
        const int fd = ::open(PathOf(toId).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    if (durability == Durability::Now) SyncFolder(shard);
}

void BlobFolder::SyncShards(const std::vector<std::string>& ids) const {
    std::set<std::string> shards;
    for (const std::string& id : ids) shards.insert(ShardOf(id));
    for (const std::string& shard : shards) SyncFolder(root_ + "/" + shard);
}

// The unlink result is ignored, so a missing content is not an error.
void BlobFolder::Remove(const std::string& id) const { ::unlink(PathOf(id).c_str()); }

int BlobFolder::Sweep(const std::function<bool(const std::string& id)>& isStoredFile,
                      int64_t minimumAgeSeconds, int* partialUploads) const {
    if (partialUploads) *partialUploads = 0;
    // Example: now 1000 and minimumAgeSeconds 600 give oldest 400. A file changed at 450 is kept;
    // one changed at 400 is removed if it qualifies.
    const int64_t oldest = static_cast<int64_t>(::time(nullptr)) - minimumAgeSeconds;
    int removed = 0;
    std::error_code ec;
    // The incoming folder lies under root_, so this walk reaches partial uploads as well as shard
    // contents. A walk that cannot start visits nothing.
    for (const auto& entry : fs::recursive_directory_iterator(root_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        // The status-change time: a new link to old content is as young as the link.
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || static_cast<int64_t>(info.st_ctime) > oldest)
            continue;
        const std::string name = entry.path().filename().string();
        const bool incoming = entry.path().parent_path() == fs::path(incoming_);
        if (incoming || !isStoredFile(name)) {
            // A file that cannot be removed is skipped and not counted.
            if (!fs::remove(entry.path(), ec)) continue;
            ++removed;
            if (incoming && partialUploads) ++*partialUploads;
        }
    }
    return removed;
}

}  // namespace yundrive
