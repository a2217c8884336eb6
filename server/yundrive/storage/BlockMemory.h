#pragma once

#include <cstddef>

namespace yundrive {

/// Memory for the blocks of one upload pipeline, taken from a store the process keeps and given
/// back to it when the pipeline ends. Fresh memory costs a page fault per page at first touch,
/// which on a virtual machine adds up to tens of milliseconds per 8 MiB, paid again by every
/// upload that allocated its own: the store keeps the memory of a few finished pipelines for the
/// next ones (at most kKeptSets, so what it holds stays bounded), and asks the system for large
/// pages where it can.
class BlockMemory {
public:
    /// Sets of memory the store keeps between pipelines.
    static constexpr int kKeptSets = 4;

    /// At least `bytes` bytes (uninitialised); throws std::bad_alloc when none can be had.
    explicit BlockMemory(size_t bytes);
    ~BlockMemory();
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    char* Data() const { return data_; }

private:
    char* data_ = nullptr;
    size_t capacity_ = 0;
};

}  // namespace yundrive
