#pragma once

#include <chrono>
#include <cstddef>

namespace yundrive {

/// The bounds the HTTP layer holds every connection to, so that slow or oversized requests cost a
/// socket and a small buffer but never a thread or unbounded memory.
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
    /// Threads that run the network event loop (reads, writes, timers).
    int ioThreads = 2;
    /// Threads that run the handlers (database work, password hashing, commits).
    int workerThreads = 8;
};

}  // namespace yundrive
