/*
 * Ticket lock: lock takes the next number and waits until serving_ reaches it; unlock advances
 * serving_ and wakes every waiter.
 */
#include "FairMutex.h"

namespace yundrive {

void FairMutex::lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [this, ticket] { return serving_ == ticket; });
}

void FairMutex::unlock() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++serving_;
    }
    turn_.notify_all();
}

}  // namespace yundrive
