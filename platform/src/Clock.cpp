/*
 * Seconds come from a process-wide override function when one is set, else from the system clock;
 * one mutex guards both setting and calling the override.
 */
#include "platform/Clock.h"

#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

std::function<std::int64_t()>& ClockOverride() {
    static std::function<std::int64_t()> f;
    return f;
}

}  // namespace

std::int64_t NowSeconds() {
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        // The override runs while the lock is held, so it must not call SetClockForTesting.
        if (ClockOverride()) return ClockOverride()();
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void SetClockForTesting(std::function<std::int64_t()> clock) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    ClockOverride() = std::move(clock);
}

}  // namespace platform
