#pragma once

#include <cstddef>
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
};

}  // namespace yundrive
