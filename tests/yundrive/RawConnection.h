#pragma once

#include <chrono>
#include <string>

namespace yundrive::test {

/// A plain TCP connection to a loopback port, for requests that no HTTP client library would send
/// (slow, oversized or malformed heads). Every wait is bounded.
class RawConnection {
public:
    /// Connects to 127.0.0.1:`port`, from the loopback address `source` when one is given (any
    /// of 127.0.0.0/8, so that a test can play several peers); Connected() tells whether it
    /// worked.
    explicit RawConnection(int port, const char* source = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }

    /// Sends all of `bytes`; false when the connection refused them.
    bool Send(const std::string& bytes);

    /// Reads until the peer closes, `wait` has passed or one whole answer (head and
    /// Content-Length body) has arrived. Returns what was read.
    std::string ReadAnswer(std::chrono::milliseconds wait = std::chrono::seconds(10));

    /// True when the peer closes the connection (or resets it) within `wait`; bytes that arrive
    /// meanwhile are dropped.
    bool ClosedWithin(std::chrono::milliseconds wait);

    /// The status code of an answer text; 0 when it has none.
    static int StatusOf(const std::string& answer);

private:
    int fd_ = -1;
};

}  // namespace yundrive::test
