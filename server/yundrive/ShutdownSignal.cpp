/*
 * Turns SIGINT and SIGTERM into a callback run on a watcher thread. The constructor blocks both
 * signals in the calling thread, and threads started later inherit that mask, so only sigwait
 * collects them. The destructor, once Watch has run, sets closing_ and sends SIGTERM to wake the
 * watcher without running the callback.
 */
#include "ShutdownSignal.h"

#include <pthread.h>
#include <signal.h>

namespace yundrive {

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

ShutdownSignal::ShutdownSignal() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownSignal::~ShutdownSignal() {
    if (watcher_.joinable()) {
        closing_ = true;
        pthread_kill(watcher_.native_handle(), SIGTERM);
        watcher_.join();
    }
}

void ShutdownSignal::Watch(std::function<void(int)> onSignal) {
    watcher_ = std::thread([this, onSignal = std::move(onSignal)] {
        const sigset_t set = StopSignals();
        int signal = 0;
        // sigwait returns an error number instead of setting errno; on an error it simply waits
        // again.
        while (sigwait(&set, &signal) != 0) {
        }
        if (!closing_) onSignal(signal);
    });
}

}  // namespace yundrive
