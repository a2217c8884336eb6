#pragma once
#include <vector>

// A loopback port whose accept queue is full: the kernel drops further connection attempts, so
// a client's connect neither succeeds nor is refused until its own connect timeout ends it.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};
