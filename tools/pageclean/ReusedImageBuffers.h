#pragma once

// Image buffers too large for the heap, kept for the next image instead of being handed back.
//
// The C library maps every block above 32 MB on its own (the most mallopt allows to be served
// from the heap) and unmaps it when it is freed. On an A4 300 dpi page a 32-bit full-page image
// (an integral image, a label image, a float map) is 35 MB; each one is faulted in anew, page by
// page, and its unmapping interrupts every processor that runs a worker of the process to drop
// stale address translations, which grows with the number of jobs. Here OpenCV's image buffers of
// that size are kept when released and handed to the next image that fits, up to a limit; contents
// are not cleared, as with any fresh allocation.

#include <opencv2/core.hpp>

#include <cstddef>
#include <map>
#include <mutex>

namespace pageclean {

class ReusedImageBuffers final : public cv::MatAllocator {
public:
    // Buffers of at least smallestKeptBytes and at most largestKeptBytes are kept when released, as
    // long as the kept buffers total at most keptLimitBytes. A request is served from a kept
    // buffer at most a quarter larger than it.
    ReusedImageBuffers(size_t smallestKeptBytes, size_t largestKeptBytes, size_t keptLimitBytes);
    ~ReusedImageBuffers() override;
    ReusedImageBuffers(const ReusedImageBuffers&) = delete;
    ReusedImageBuffers& operator=(const ReusedImageBuffers&) = delete;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    void deallocate(cv::UMatData* data) const override;

    // A new limit for the kept buffers; all are let go when they exceed it.
    void SetKeptLimit(size_t keptLimitBytes);

    // Lets every kept buffer go (between files, when each file's peak memory is measured).
    void Release();

    // Bytes of the buffers kept for reuse now, and how many requests were served from them.
    size_t KeptBytes() const;
    size_t Reuses() const;

private:
    void* Take(size_t bytes, size_t& capacity) const;
    void Keep(void* block, size_t capacity) const;

    const size_t smallest_;
    const size_t largest_;
    mutable std::mutex lock_;
    mutable std::multimap<size_t, void*> kept_;    // capacity -> buffer, free for reuse
    mutable std::map<const void*, size_t> owned_;  // capacity of every large buffer handed out
    size_t limit_;
    mutable size_t keptBytes_ = 0;
    mutable size_t reuses_ = 0;
};

// Makes a process-wide ReusedImageBuffers OpenCV's allocator for every image created from now on:
// buffers from 32 MB to 512 MB, 256 MB kept per job (the pages in parallel each hold their own);
// a second call only sets the limit for the new number of jobs. Call before worker threads start.
void ReuseLargeImageBuffers(int jobs);

// Lets the process's kept buffers go (nothing when none were made).
void ReleaseKeptImageBuffers();

}  // namespace pageclean
