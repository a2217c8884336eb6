#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// Wall-clock seconds since 1970. Code that measures intervals in whole seconds (the cloud
// client's network-break window) reads the time through here so that tests can replace it.
std::int64_t NowSeconds();

// Replaces the clock for the whole process; an empty function restores the system clock.
void SetClockForTesting(std::function<std::int64_t()> clock);

}  // namespace platform
