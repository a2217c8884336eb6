#include "BlockWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace yundrive {

namespace {

/// Helper threads the whole process may have at once: enough for a few large uploads side by
/// side; past them a 10,000-connection server must not grow a thread per upload.
constexpr int kMaxHelpers = 8;
std::atomic<int> helpersInUse{0};
/// Written bytes gathered before the disk is told to take them.
constexpr std::uint64_t kHandToDiskBytes = 16 * 1024 * 1024;
/// Written bytes gathered before a writer that may wait for the disk makes them durable: large
/// enough that the waits stay few, small enough that the last one is short.
constexpr std::uint64_t kDurableStretchBytes = 16 * 1024 * 1024;

bool TakeHelperSlot() {
    int used = helpersInUse.load();
    while (used < kMaxHelpers) {
        if (helpersInUse.compare_exchange_weak(used, used + 1)) return true;
    }
    return false;
}

}  // namespace

BlockWriter::BlockWriter(int fd, bool withHelper, bool besideCaller) : fd_(fd), durableAlong_(besideCaller) {
    if (!withHelper || !TakeHelperSlot()) return;
    try {
        helper_ = std::thread([this] { Help(); });
        durableAlong_ = true;
    } catch (const std::system_error&) {
        --helpersInUse;  // no thread to be had: the blocks are written in End
    }
}

BlockWriter::~BlockWriter() {
    if (!helper_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
    --helpersInUse;
}

void BlockWriter::Begin(const char* data, size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        data_ = data;
        size_ = size;
        pending_ = true;
        error_ = 0;
    }
    if (helper_.joinable()) changed_.notify_all();
}

int BlockWriter::End() {
    if (!helper_.joinable()) {
        pending_ = false;
        return Write(data_, size_);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    return error_;
}

void BlockWriter::Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (stopping_) return;
        const char* data = data_;
        const size_t size = size_;
        lock.unlock();
        const int error = Write(data, size);
        lock.lock();
        error_ = error;
        pending_ = false;
        changed_.notify_all();
    }
}

int BlockWriter::Write(const char* data, size_t size) {
    const int error = WriteAll(fd_, data, size);
    if (error != 0) return error;
    written_ += size;
    if (written_ - handedToDisk_ < (durableAlong_ ? kDurableStretchBytes : kHandToDiskBytes)) return 0;
    const std::uint64_t from = handedToDisk_;
    handedToDisk_ = written_;
    // Starting the writing alone leaves the disk's own cache to be emptied by the final fsync
    // (most of its time for a large file); only a wait for durability moves that out of it.
    if (durableAlong_) return ::fdatasync(fd_) == 0 ? 0 : errno;
    // Only starts the writing; a failure shows in the fsync that follows the last block.
    ::sync_file_range(fd_, static_cast<off64_t>(from), static_cast<off64_t>(written_ - from),
                      SYNC_FILE_RANGE_WRITE);
    return 0;
}

int BlockWriter::WriteAll(int fd, const char* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        written += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace yundrive
