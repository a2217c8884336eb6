/*
 * Computes the larger of the next step boundary and double the capacity. For example, needed 5000
 * with capacity 3000 gives max(6144, 6000) = 6144.
 */
#include "internal/CYunGrowth.h"

#include <limits>

namespace vornelyun {

std::size_t GrownCapacity(std::size_t capacity, std::size_t needed) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (needed > kMax - kBufferStepBytes) return 0;
    const std::size_t stepped = needed / kBufferStepBytes * kBufferStepBytes + kBufferStepBytes;
    const std::size_t doubled = capacity > kMax / 2 ? kMax : capacity * 2;
    return doubled > stepped ? doubled : stepped;
}

}  // namespace vornelyun
