#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "HttpResponse.h"

namespace yundrive {

/// Receives the body of one request while it arrives (uploads), so that no body is ever held
/// whole in memory. The server calls Write for each piece in order, then Finish once the whole
/// declared body has arrived. A sink destroyed without a finished Finish (the peer went away,
/// the connection timed out, a Write refused) must leave nothing behind.
class RequestBodySink {
public:
    virtual ~RequestBodySink() = default;

    /// Takes the next `size` bytes. An answer stops the request: the server sends it and closes
    /// the connection without reading the rest.
    virtual std::optional<HttpResponse> Write(const char* data, size_t size) = 0;

    /// All bytes have arrived: commit and answer. Runs on a worker thread.
    virtual HttpResponse Finish() = 0;

    /// A sink may lend blocks of its own memory that the body is read into straight from the
    /// socket (no piece copied on the way). The bytes of each block it lends, or 0 when it takes
    /// the body through Write only; a body of unknown length always goes through Write.
    virtual size_t LentBlockBytes() const { return 0; }

    /// The next block to read into (LentBlockBytes() long), or nullptr when none is free yet:
    /// `whenFree` then runs once, on any thread, as soon as one is (never after the sink is gone).
    virtual char* NextBlock(std::function<void()> whenFree) {
        (void)whenFree;
        return nullptr;
    }

    /// The block NextBlock gave holds the next `size` bytes of the body (the whole block but at
    /// the end of the body). An answer stops the request, as one of Write does.
    virtual std::optional<HttpResponse> BlockFilled(size_t size) {
        (void)size;
        return std::nullopt;
    }
};

}  // namespace yundrive
