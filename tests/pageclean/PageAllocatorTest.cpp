#include "PageAllocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace pageclean {
namespace {

// An A4 300 dpi grey page, in bytes.
constexpr size_t kPageBytes = size_t{3508} * 2479;

// Allocates and touches a page-sized buffer and frees it; answers the bytes held in separate
// mappings while it was alive and the heap's size after it was freed.
struct BufferTrace {
    size_t mappedWhileAlive = 0;
    size_t heapAfterFree = 0;
};

BufferTrace TracePageBuffer() {
    BufferTrace trace;
    const size_t mappedBefore = mallinfo2().hblkhd;
    char* buffer = static_cast<char*>(std::malloc(kPageBytes));
    EXPECT_NE(buffer, nullptr);
    if (buffer == nullptr) return trace;
    std::memset(buffer, 1, kPageBytes);
    trace.mappedWhileAlive = mallinfo2().hblkhd - mappedBefore;
    std::free(buffer);
    trace.heapAfterFree = mallinfo2().arena;
    return trace;
}

TEST(PageAllocator, PageBuffersComeFromTheHeapAndStayThereBetweenPages) {
    if (!KeepPageBuffersOnHeap()) GTEST_SKIP() << "the C library's allocator is replaced here";
    // Both on the main thread and on a worker thread (the batch's pages run on workers).
    BufferTrace onMain = TracePageBuffer();
    EXPECT_EQ(onMain.mappedWhileAlive, 0u) << "a page buffer got a mapping of its own";
    EXPECT_GE(onMain.heapAfterFree, kPageBytes) << "the heap was trimmed after the page";

    BufferTrace onWorker;
    std::thread worker([&onWorker] { onWorker = TracePageBuffer(); });
    worker.join();
    EXPECT_EQ(onWorker.mappedWhileAlive, 0u) << "a worker's page buffer got a mapping of its own";
    EXPECT_GE(onWorker.heapAfterFree, kPageBytes) << "the worker's buffer did not come from the shared heap";
}

}  // namespace
}  // namespace pageclean
