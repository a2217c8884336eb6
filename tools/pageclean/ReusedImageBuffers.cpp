/*
 * A cv::MatAllocator that hands out OpenCV image memory and keeps large released blocks in a
 * size-ordered pool for the next request. allocate lays out the steps, wraps caller memory without
 * owning it, serves sizes outside the kept range straight from fastMalloc, and for the rest takes
 * a pooled block or makes one, recording its capacity in owned_. deallocate looks that capacity up
 * and passes the block to Keep, which pools it within the limit; other blocks are freed. One mutex
 * guards the pool, the owned map and the counters, and blocks are freed outside it.
 */
#include "ReusedImageBuffers.h"

#include <opencv2/core/core_c.h>

#include <algorithm>
#include <iterator>

namespace pageclean {

namespace {

constexpr size_t kSmallestKeptBytes = size_t{32} << 20;  // what the heap no longer serves
constexpr size_t kLargestKeptBytes = size_t{512} << 20;  // a huge scan's buffers are let go
constexpr size_t kKeptBytesPerJob = size_t{256} << 20;   // about what a wide page's work holds at once

// The process's instance, once made; it lives until the process ends, as images may be released
// during static destruction.
ReusedImageBuffers* processBuffers = nullptr;

}  // namespace

ReusedImageBuffers::ReusedImageBuffers(size_t smallestKeptBytes, size_t largestKeptBytes,
                                       size_t keptLimitBytes)
    : smallest_(smallestKeptBytes), largest_(largestKeptBytes), limit_(keptLimitBytes) {}

ReusedImageBuffers::~ReusedImageBuffers() {
    for (const auto& [capacity, block] : kept_) cv::fastFree(block);
}

cv::UMatData* ReusedImageBuffers::allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                                           cv::AccessFlag, cv::UMatUsageFlags) const {
    // Steps and total size as OpenCV's own allocator lays them out.
    size_t total = CV_ELEM_SIZE(type);
    // Worked from the last dimension out: for a 100 x 200 CV_32F image step[1] is 4, step[0] is
    // 800 and total is 80000 bytes. A caller's explicit step must be at least the packed size and
    // then sets the stride.
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data && step[i] != CV_AUTOSTEP) {
                CV_Assert(total <= step[i]);
                total = step[i];
            } else {
                step[i] = total;
            }
        }
        total *= static_cast<size_t>(sizes[i]);
    }
    cv::UMatData* u = new cv::UMatData(this);
    u->size = total;
    if (data) {
        u->data = u->origdata = static_cast<uchar*>(data);
        u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    // These blocks are not entered in owned_, so deallocate finds no capacity for them and frees
    // them.
    if (total < smallest_ || total > largest_) {
        u->data = u->origdata = static_cast<uchar*>(cv::fastMalloc(total));
        return u;
    }
    size_t capacity = 0;
    void* block = Take(total, capacity);
    if (block == nullptr) {
        block = cv::fastMalloc(total);
        capacity = total;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The capacity can exceed total when a pooled block is reused; Keep later pools the block
        // at its real capacity.
        owned_[block] = capacity;
    }
    u->data = u->origdata = static_cast<uchar*>(block);
    return u;
}

bool ReusedImageBuffers::allocate(cv::UMatData* data, cv::AccessFlag, cv::UMatUsageFlags) const {
    return data != nullptr;
}

void ReusedImageBuffers::deallocate(cv::UMatData* u) const {
    if (u == nullptr) return;
    CV_Assert(u->urefcount == 0);
    CV_Assert(u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
        size_t capacity = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            const auto found = owned_.find(u->origdata);
            if (found != owned_.end()) {
                capacity = found->second;
                owned_.erase(found);
            }
        }
        if (capacity > 0)
            Keep(u->origdata, capacity);
        else
            cv::fastFree(u->origdata);
        u->origdata = nullptr;
    }
    delete u;
}

void* ReusedImageBuffers::Take(size_t bytes, size_t& capacity) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = kept_.lower_bound(bytes);  // the smallest that fits
    // Rejects a block more than a quarter larger: for 40 MB a 48 MB block is taken, a 52 MB one is
    // not. lower_bound gives the smallest fit, so no larger block would pass either.
    if (found == kept_.end() || found->first - bytes > bytes / 4) return nullptr;
    capacity = found->first;
    void* block = found->second;
    keptBytes_ -= capacity;
    kept_.erase(found);
    ++reuses_;
    return block;
}

void ReusedImageBuffers::Keep(void* block, size_t capacity) const {
    std::multimap<size_t, void*> released;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Room is made by letting the largest kept buffers go first.
        while (!kept_.empty() && keptBytes_ + capacity > limit_) {
            const auto largest = std::prev(kept_.end());
            keptBytes_ -= largest->first;
            released.insert(*largest);
            kept_.erase(largest);
        }
        // A block larger than the whole limit still does not fit once the pool is empty, and is
        // freed.
        if (keptBytes_ + capacity <= limit_) {
            kept_.emplace(capacity, block);
            keptBytes_ += capacity;
            block = nullptr;
        }
    }
    for (const auto& [size, freed] : released) cv::fastFree(freed);
    if (block != nullptr) cv::fastFree(block);
}

void ReusedImageBuffers::SetKeptLimit(size_t keptLimitBytes) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        limit_ = keptLimitBytes;
    }
    // Exceeding the new limit empties the whole pool, not just the excess.
    if (KeptBytes() > keptLimitBytes) Release();
}

void ReusedImageBuffers::Release() {
    std::multimap<size_t, void*> released;
    {
        std::lock_guard<std::mutex> guard(lock_);
        released.swap(kept_);
        keptBytes_ = 0;
    }
    for (const auto& [size, block] : released) cv::fastFree(block);
}

size_t ReusedImageBuffers::KeptBytes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return keptBytes_;
}

size_t ReusedImageBuffers::Reuses() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reuses_;
}

void ReuseLargeImageBuffers(int jobs) {
    // For 4 jobs the limit is 1 GB; a zero or negative count is taken as one job.
    const size_t limit = kKeptBytesPerJob * static_cast<size_t>(std::max(1, jobs));
    if (processBuffers == nullptr) {
        processBuffers = new ReusedImageBuffers(kSmallestKeptBytes, kLargestKeptBytes, limit);
        cv::Mat::setDefaultAllocator(processBuffers);
    } else {
        processBuffers->SetKeptLimit(limit);
    }
}

void ReleaseKeptImageBuffers() {
    if (processBuffers != nullptr) processBuffers->Release();
}

}  // namespace pageclean
