#pragma once

// How the process's heap serves page buffers.
//
// A page and each of its working images are megabytes large. With the C library's defaults every
// such buffer is a fresh mapping (or is handed back to the system as soon as the top of the heap
// is free), so each new one is faulted in page by page, and with several worker threads each
// thread's arena maps and unmaps heaps of its own, serialised on the process's memory map. On an
// A4 300 dpi page that cost more than the detectors' arithmetic. Keeping page-sized buffers on
// one heap that is not trimmed between pages lets the next page reuse the memory in place.

#include <cstddef>

namespace pageclean {

// Buffers up to this size come from the heap instead of a mapping of their own: an A4 page at
// 600 dpi in colour (about 26 MB) still does.
constexpr size_t kLargestHeapBufferBytes = size_t{32} << 20;
// Free memory at the top of the heap is kept up to this size between pages.
constexpr size_t kKeptFreeHeapBytes = size_t{256} << 20;

// Applies the settings above and one heap for every thread. Call once, before worker threads
// start. False when the C library refused a setting (e.g. under a sanitizer's allocator); the
// process then simply runs with the defaults.
bool KeepPageBuffersOnHeap();

}  // namespace pageclean
