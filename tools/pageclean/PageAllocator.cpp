#include "PageAllocator.h"

#include <malloc.h>

namespace pageclean {

bool KeepPageBuffersOnHeap() {
#if defined(__GLIBC__)
    // One arena: worker threads share the heap, whose memory stays mapped across pages, instead
    // of each creating and deleting heaps of its own. Page work makes few, large allocations, so
    // the shared lock is not the bottleneck the mappings were.
    bool applied = mallopt(M_ARENA_MAX, 1) == 1;
    applied = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBufferBytes)) == 1 && applied;
    applied = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeHeapBytes)) == 1 && applied;
    return applied;
#else
    return false;
#endif
}

}  // namespace pageclean
