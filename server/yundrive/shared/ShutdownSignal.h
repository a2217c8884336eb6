#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace yundrive {

/// Turns SIGINT and SIGTERM into a call on an ordinary thread, where it is safe to stop the
/// server.
///
/// Call Block() before any other thread starts: threads started later inherit the blocked mask,
/// so only the watcher thread receives the two signals. Create the ShutdownSignal after the
/// object its handler uses, so that the watcher has ended before that object goes.
class ShutdownSignal {
public:
    /// Blocks SIGINT and SIGTERM in the calling thread (and the threads it starts afterwards).
    static void Block();

    /// Starts the watcher thread; `onSignal` runs on it once, with the signal number, when SIGINT
    /// or SIGTERM arrives. Calls Block() itself.
    explicit ShutdownSignal(std::function<void(int)> onSignal);

    /// Ends the watcher (without calling the handler if no signal came) and waits for it; a
    /// handler already running is waited for.
    ~ShutdownSignal();
    ShutdownSignal(const ShutdownSignal&) = delete;
    ShutdownSignal& operator=(const ShutdownSignal&) = delete;

private:
    std::atomic<bool> closing_{false};
    std::thread watcher_;
};

}  // namespace yundrive
