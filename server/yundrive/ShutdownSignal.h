#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace yundrive {

/// Turns SIGINT and SIGTERM into a call on an ordinary thread, where it is safe to stop the
/// server. Construct it before any other thread starts: the constructor blocks both signals in
/// the calling thread, and threads started later inherit that, so only the watcher receives them.
class ShutdownSignal {
public:
    ShutdownSignal();
    /// Ends the watcher (without calling the handler) if no signal came.
    ~ShutdownSignal();
    ShutdownSignal(const ShutdownSignal&) = delete;
    ShutdownSignal& operator=(const ShutdownSignal&) = delete;

    /// Starts the watcher thread; `onSignal` runs on it once, with the signal number, when
    /// SIGINT or SIGTERM arrives.
    void Watch(std::function<void(int)> onSignal);

private:
    std::thread watcher_;
    std::atomic<bool> closing_{false};
};

}  // namespace yundrive
