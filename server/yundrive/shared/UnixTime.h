#pragma once

#include <cstdint>

namespace yundrive {

/// The system clock as whole seconds since 1970 (UTC), the time unit of the database.
class UnixTime {
public:
    /// Seconds since 1970-01-01T00:00:00Z, rounded down.
    static int64_t Now();

    /// Milliseconds since 1970-01-01T00:00:00Z, rounded down (item change times).
    static int64_t NowMs();
};

}  // namespace yundrive
