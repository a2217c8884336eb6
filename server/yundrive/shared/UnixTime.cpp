/*
 * Reads the system clock and truncates its time since the epoch to whole seconds or milliseconds,
 * so both follow any wall-clock adjustment.
 */
#include "UnixTime.h"

#include <chrono>

namespace yundrive {

int64_t UnixTime::Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t UnixTime::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace yundrive
