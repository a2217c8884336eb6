#pragma once
#include <cstddef>

namespace vornelyun {

// Growth policy of the client's growable byte buffers (response bodies, memory streams).
//
// Notes:
//  1. Returns the capacity to allocate so that `needed` bytes fit with one spare byte after
//     them (room for a terminating zero): at least `needed` rounded down to a multiple of
//     kBufferStepBytes plus kBufferStepBytes, and at least twice `capacity`. Doubling keeps
//     the total copying of a buffer filled chunk by chunk proportional to its final size; a
//     fixed step copied the whole body again for every chunk.
//  2. When `needed` + 1 cannot be represented, returns 0: the caller treats it as out of memory.
constexpr std::size_t kBufferStepBytes = 2048;
std::size_t GrownCapacity(std::size_t capacity, std::size_t needed);

}  // namespace vornelyun
