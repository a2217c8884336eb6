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

void ShutdownSignal::Block() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownSignal::ShutdownSignal(std::function<void(int)> onSignal) {
    Block();
    watcher_ = std::thread([this, onSignal = std::move(onSignal)] {
        const sigset_t set = StopSignals();
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        if (!closing_) onSignal(signal);
    });
}

ShutdownSignal::~ShutdownSignal() {
    closing_ = true;
    // Wakes the watcher if it still waits; if it already took a signal this changes nothing.
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
}

}  // namespace yundrive
