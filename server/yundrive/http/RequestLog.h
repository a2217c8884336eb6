#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include "HttpRequest.h"

namespace yundrive {

/// One line per answered request, for the operator:
///
///     2026-01-05T10:11:12Z 127.0.0.1 GET /openapi/account/userService 200 user=alice
///
/// Only the method, path, status, peer address and the authenticated user name are written:
/// never a header value, so neither passwords nor tokens reach the log. Bytes outside printable
/// ASCII in the path or the user name are written as \xHH so that a request cannot forge log
/// lines. Thread-safe.
class RequestLog {
public:
    /// Lines go to `out` (stderr in the program).
    explicit RequestLog(std::ostream& out);

    /// Writes the line of an answered request; the user is the one a handler noted in `request`.
    void Write(const HttpRequest& request, int status);

    /// The line for the given parts, without the trailing newline; `timestamp` is seconds since 1970
    /// and an empty user name is written as "-".
    static std::string FormatLine(int64_t timestamp, const std::string& peer, const std::string& method,
                                  const std::string& path, int status, const std::string& username);

private:
    std::ostream& out_;
    std::mutex mutex_;
};

}  // namespace yundrive
