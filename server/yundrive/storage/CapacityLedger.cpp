/*
 * Keeps one reservation total per owner in a mutex-guarded map, holding only owners with a
 * non-zero amount. Reserve checks a request against capacity minus stored and reserved bytes, and
 * Release subtracts. Free repeats Reserve's arithmetic.
 */
#include "CapacityLedger.h"

#include <algorithm>

namespace yundrive {

bool CapacityLedger::Reserve(int64_t owner, int64_t bytes, int64_t total, int64_t used, int64_t freed) {
    std::lock_guard<std::mutex> guard(mutex_);
    int64_t& reserved = reserved_[owner];
    // Written so that no sum can overflow: every term is between 0 and the capacity.
    const int64_t free = std::max<int64_t>(0, total - std::min(total, used) - std::min(total, reserved));
    // Example: total 100, used 70 and reserved 20 leave 10 free. 30 bytes replacing a 25-byte file
    // need only 5, so they fit, yet all 30 are reserved.
    if (bytes < 0 || bytes - std::min(bytes, freed) > free) {
        // operator[] above created a zero entry for a new owner; it is dropped again here.
        if (reserved == 0) reserved_.erase(owner);
        return false;
    }
    reserved += bytes;
    return true;
}

void CapacityLedger::Release(int64_t owner, int64_t bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = reserved_.find(owner);
    if (found == reserved_.end()) return;
    // Releasing more than is reserved stops at zero.
    found->second -= std::min(found->second, bytes);
    if (found->second == 0) reserved_.erase(found);
}

int64_t CapacityLedger::Reserved(int64_t owner) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = reserved_.find(owner);
    return found == reserved_.end() ? 0 : found->second;
}

int64_t CapacityLedger::Free(int64_t owner, int64_t total, int64_t used) {
    const int64_t reserved = Reserved(owner);
    return std::max<int64_t>(0, total - std::min(total, used) - std::min(total, reserved));
}

}  // namespace yundrive
