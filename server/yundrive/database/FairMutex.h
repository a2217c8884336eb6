#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace yundrive {

/// A mutex that is taken in the order it was asked for. A plain mutex lets the thread that
/// just gave it up take it again at once, so a request that works in many short turns (a large
/// delete in batches) could keep every other request waiting between its turns; here each
/// waiter gets its turn before the next one of the long request.
class FairMutex {
public:
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

}  // namespace yundrive
