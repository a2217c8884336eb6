#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace yundrive {

/// Bytes promised to uploads that are still arriving, per user. The database counts what is
/// stored; an upload reserves its declared size here when it starts, so that two uploads at
/// once cannot both be promised the same free space. Thread-safe.
class CapacityLedger {
public:
    /// Reserves `bytes` for `owner` when they fit: `total` capacity, `used` bytes stored and
    /// `freed` bytes that the upload will free (a file it replaces). False when they do not fit.
    bool Reserve(int64_t owner, int64_t bytes, int64_t total, int64_t used, int64_t freed);

    /// Gives back a reservation.
    void Release(int64_t owner, int64_t bytes);

    /// Bytes reserved for `owner` now.
    int64_t Reserved(int64_t owner);

    /// Bytes that `owner` may still add: total − used − reserved (never below 0).
    int64_t Free(int64_t owner, int64_t total, int64_t used);

private:
    std::mutex mutex_;
    std::map<int64_t, int64_t> reserved_;
};

}  // namespace yundrive
