#pragma once

#include <chrono>
#include <cstddef>

#include <algorithm>

namespace yundrive {

/// The bounds the HTTP layer holds every connection to, so that slow or oversized requests cost a
/// socket and a small buffer but never a thread or unbounded memory; and how it names peers.
struct HttpLimits {
    /// Longest header block (request line and every header line), bytes; longer ones get 431.
    size_t headerBytes = 64 * 1024;
    /// Time from the start of waiting for a request (after connecting or after the previous
    /// answer) until its whole header block has arrived; a connection that takes longer is closed.
    std::chrono::milliseconds headerTime{std::chrono::seconds(15)};
    /// Longest pause between two pieces of a request body, and of the peer taking an answer.
    std::chrono::milliseconds idleTime{std::chrono::seconds(60)};
    /// Connections served at once; further ones are closed as soon as they are accepted.
    size_t maxConnections = 10000;
    /// Share of maxConnections, percent, that one peer (an IPv4 address or an IPv6 /64) may hold;
    /// its further connections are closed as soon as they are accepted, so that one peer's idle
    /// connections cannot lock the others out. Not applied with trustForwardedFor, where every
    /// connection comes from the proxy.
    int peerSharePercent = 10;
    /// Behind a reverse proxy every peer is the proxy: when set, the address in the request's
    /// X-Forwarded-For header (the last one, as the proxy sets it) stands for the peer, in the
    /// login throttle and the request log. Only for a server that nobody but the proxy reaches.
    bool trustForwardedFor = false;
    /// Threads that run the network event loop (reads, writes, timers); 0: half the processors,
    /// at least 2.
    int ioThreads = 0;
    /// Threads that run the handlers (database work, password hashing, commits); 0: one per
    /// processor, at least 4.
    int workerThreads = 0;

    /// Connections one peer may hold (at least 1).
    size_t PeerShare() const {
        return std::max<size_t>(1, maxConnections * static_cast<size_t>(std::max(0, peerSharePercent)) / 100);
    }
};

}  // namespace yundrive
