#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BlockMemory.h"
#include "BlockWriter.h"
#include "Md5Hasher.h"

namespace yundrive {

/// Receives, hashes and writes one large upload at once instead of one after the other: while the
/// connection fills a block, a hasher thread computes the MD5 of the blocks filled before it and
/// a writer thread writes them to the file; a block goes back to be filled once both are done
/// with it. An upload then moves at the pace of its slowest stage (on a single core the MD5)
/// rather than at the sum of the three.
///
/// The blocks are taken once per pipeline (from the process's BlockMemory) and reused, never
/// copied; a process runs at most
/// kMaxRunning pipelines at once, so that the memory of all uploads together stays bounded
/// (uploads past them take the plain path of UploadSink). The writer thread waits for the disk
/// along the way, as a BlockWriter beside its caller does, so that the final fsync is short.
class UploadPipeline {
public:
    /// Pipelines one process runs at once.
    static constexpr int kMaxRunning = 4;

    /// The blocks of one pipeline: `blocks` blocks of `blockBytes` bytes each.
    struct Shape {
        size_t blockBytes;
        int blocks;
    };
    /// Blocks of 2 MiB (a few large system calls each), 4 of them: one being filled, one being
    /// hashed, one being written and one spare for the stages' uneven pace.
    static constexpr Shape kDefaultShape{2 * 1024 * 1024, 4};

    /// A running pipeline writing to `fd` (not owned; at the file's current offset), or nullptr
    /// when kMaxRunning pipelines already run, a thread cannot be had or MD5 is not available.
    static std::unique_ptr<UploadPipeline> Start(int fd, Shape shape = kDefaultShape);

    /// Stops at once: blocks not yet written are dropped, a waiting `whenFree` is never called.
    ~UploadPipeline();
    UploadPipeline(const UploadPipeline&) = delete;
    UploadPipeline& operator=(const UploadPipeline&) = delete;

    /// Bytes of every block.
    size_t BlockBytes() const { return shape_.blockBytes; }

    /// The next block to fill, or nullptr when every block is still being hashed or written:
    /// `whenFree` then runs once, on a thread of the pipeline, as soon as one is free (and never
    /// once the pipeline is being destroyed). A block taken must be handed on with Filled before
    /// the next is asked for.
    char* NextBlock(std::function<void()> whenFree);

    /// Hands the block NextBlock gave on to be hashed and written, with its first `size` bytes
    /// (at most BlockBytes()) being the next bytes of the file.
    void Filled(size_t size);

    /// 0, or the errno of the first write that failed (ENOSPC for a write that took nothing);
    /// the blocks after a failure are neither written nor hashed but still come back to be
    /// filled, so that the connection can go on to its answer.
    int Failure() const;

    /// Waits until every filled block is hashed and written, then stops the threads. Returns 0
    /// with the MD5 of all filled bytes in `md5` (lower-case hex), or the errno of the first
    /// failed write.
    int Finish(std::string& md5);

private:
    /// Which stage a thread runs.
    enum Stage { kHash = 0, kWrite = 1 };

    UploadPipeline(int fd, Shape shape);
    void Run(Stage stage);
    /// The work of `stage` on one block: 0 or the errno of its failure.
    int Process(Stage stage, const char* data, size_t size);
    /// Whether a block is free for the next fill (the caller holds mutex_).
    bool HasFreeBlock() const;
    /// Ends the threads (waiting for each to finish the block in hand).
    void Stop();

    const Shape shape_;
    BlockMemory memory_;
    std::vector<size_t> sizes_;
    /// Used by the hasher and the writer thread only, each by its own.
    Md5Hasher md5_;
    BlockWriter writer_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    /// Blocks filled so far and blocks each stage is done with (block n lives in slot n % blocks).
    std::uint64_t filled_ = 0;
    std::uint64_t done_[2] = {0, 0};
    std::function<void()> whenFree_;
    bool stopping_ = false;
    int failure_ = 0;
    bool taken_ = false;
    std::thread threads_[2];
};

}  // namespace yundrive
