/*
 * Test-side TCP client that sends raw bytes to a loopback port, with every wait bounded by a
 * deadline. The constructor opens and connects the socket, optionally after binding a chosen
 * loopback source address. On any failure fd_ stays -1; Send then returns false, ReadAnswer
 * returns an empty string and ClosedWithin returns true. ReadAnswer stops as soon as IsComplete
 * sees a head plus its Content-Length body, so a test can read one answer without waiting for the
 * peer to close.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace yundrive::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to 0 once the deadline has passed, so poll returns at once instead of getting a negative
// timeout, which would mean waiting without limit.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

/// True when `answer` holds a whole head and as many body bytes as its Content-Length says.
bool IsComplete(const std::string& answer) {
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    size_t length = 0;
    // The leading CRLF keeps the status line and header names that merely end in Content-Length
    // from matching. Only this exact capitalisation counts, and a match past the head, inside the
    // body, is ignored.
    const size_t field = answer.find("\r\nContent-Length: ");
    if (field != std::string::npos && field < headEnd) {
        // 18 is the length of the searched text. strtoul stops at the CR that ends the value. With
        // no such field the body length stays 0.
        length = std::strtoul(answer.c_str() + field + 18, nullptr, 10);
    }
    // Example: the head ends at index 40 with Content-Length 5, so the answer is complete once 40
    // + 4 + 5 = 49 bytes are held.
    return answer.size() >= headEnd + 4 + length;
}

}  // namespace

RawConnection::RawConnection(int port, const char* source) {
    // SOCK_CLOEXEC keeps this descriptor out of any child process the test starts.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    // Binding before connect fixes the address the server sees as the peer. The zero port in local
    // lets the kernel pick one.
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source, &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// Loops because send may accept only part of the bytes.
bool RawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE
        // in the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

std::string RawConnection::ReadAnswer(std::chrono::milliseconds wait) {
    std::string answer;
    const auto deadline = Clock::now() + wait;
    char buffer[16384];
    while (fd_ >= 0 && !IsComplete(answer)) {
        pollfd entry{fd_, POLLIN, 0};
        // A timeout or poll error ends the read, and whatever arrived so far is returned.
        if (::poll(&entry, 1, MillisecondsLeft(deadline)) <= 0) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        // 0 means the peer closed; that part is returned as it stands.
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    char buffer[16384];
    while (fd_ >= 0) {
        pollfd entry{fd_, POLLIN, 0};
        // The deadline passing without a close means false. Data that does arrive is read and
        // dropped, and the wait goes on.
        if (::poll(&entry, 1, MillisecondsLeft(deadline)) <= 0) return false;
        // 0 is an orderly close and a negative result covers a reset; both count as closed.
        if (::recv(fd_, buffer, sizeof(buffer), 0) <= 0) return true;
    }
    return true;
}

// Only an "HTTP/1.1 " status line counts; "HTTP/1.1 404 Not Found" gives 404, and an empty or
// other answer gives 0.
int RawConnection::StatusOf(const std::string& answer) {
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
    return std::atoi(answer.c_str() + 9);
}

}  // namespace yundrive::test
