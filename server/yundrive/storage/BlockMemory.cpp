#include "BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace yundrive {

namespace {

/// Size and alignment of a large page: memory of whole large pages can be backed by them.
constexpr size_t kLargePageBytes = 2 * 1024 * 1024;

struct Kept {
    std::mutex mutex;
    std::vector<std::pair<char*, size_t>> sets;  // memory and its capacity
};

Kept& Store() {
    // Never destroyed: pipelines may end while the process exits.
    static Kept* kept = new Kept;
    return *kept;
}

}  // namespace

BlockMemory::BlockMemory(size_t bytes) {
    {
        Kept& kept = Store();
        std::lock_guard<std::mutex> lock(kept.mutex);
        for (auto it = kept.sets.begin(); it != kept.sets.end(); ++it) {
            if (it->second < bytes) continue;
            data_ = it->first;
            capacity_ = it->second;
            kept.sets.erase(it);
            return;
        }
    }
    capacity_ = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    if (capacity_ == 0) capacity_ = kLargePageBytes;
    data_ = static_cast<char*>(std::aligned_alloc(kLargePageBytes, capacity_));
    if (!data_) throw std::bad_alloc();
    ::madvise(data_, capacity_, MADV_HUGEPAGE);  // a hint: without large pages the memory still serves
}

BlockMemory::~BlockMemory() {
    Kept& kept = Store();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.sets.size() < static_cast<size_t>(kKeptSets)) {
            kept.sets.emplace_back(data_, capacity_);
            return;
        }
    }
    std::free(data_);
}

}  // namespace yundrive
