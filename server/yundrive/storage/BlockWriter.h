#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace yundrive {

/// Writes the blocks of one large file on a thread of its own, so that the caller can work on the
/// same block meanwhile (an upload's MD5 and its write each take about as long as the other). A
/// process has at most a few such threads at once; a writer that finds none free writes each
/// block itself in End, as a plain write would.
///
/// What is written is handed to the disk every few MiB, so that the fsync that makes the file
/// durable finds little left to do. A writer whose writing thread runs beside the work that waits
/// for the file (its own helper, or a caller that is itself such a thread) goes further and makes
/// what is written durable every few tens of MiB: the disk's wait, most of an fsync of a large
/// file, then falls beside that work instead of after the last block.
class BlockWriter {
public:
    /// Writes to `fd` (not owned); `withHelper` asks for a thread of its own; `besideCaller` says
    /// that the caller is such a thread itself and may wait for the disk.
    BlockWriter(int fd, bool withHelper, bool besideCaller = false);
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    /// Starts writing `size` bytes at `data`, which stay valid and unchanged until End.
    void Begin(const char* data, size_t size);
    /// Waits until the block begun last is written: 0, or the errno of the failure (ENOSPC for a
    /// write that took nothing).
    int End();

    /// Whether the blocks are written on a thread of this writer's.
    bool HasHelper() const { return helper_.joinable(); }

    /// Writes all `size` bytes to `fd`: 0 or the errno of the failure.
    static int WriteAll(int fd, const char* data, size_t size);

private:
    void Help();
    /// Writes one block, and hands what is written to the disk once enough has gathered.
    int Write(const char* data, size_t size);

    int fd_;
    /// Whether the writing thread waits for the disk along the way (see the class comment).
    bool durableAlong_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const char* data_ = nullptr;
    size_t size_ = 0;
    bool pending_ = false;
    bool stopping_ = false;
    int error_ = 0;
    /// Bytes written so far, and how many of them the disk was told to take (only the thread
    /// that writes uses these).
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
    std::thread helper_;
};

}  // namespace yundrive
