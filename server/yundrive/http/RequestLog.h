#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "HttpRequest.h"

namespace yundrive {

/// One line per answered request, for the operator:
///
///     2026-01-05T10:11:12Z 127.0.0.1 GET /openapi/account/userService 200 user=alice
///
/// Only the method, path, status, peer address and the authenticated user name are written:
/// never a header value, so neither passwords nor tokens reach the log. Paths that carry their
/// own permission (signed download addresses, see HideAfter) are written without it, so that
/// whoever reads the log cannot use them. Bytes outside printable ASCII in the path or the user
/// name are written as \xHH so that a request cannot forge log lines. Thread-safe.
class RequestLog {
public:
    /// Lines go to `out` (stderr in the program).
    explicit RequestLog(std::ostream& out);

    /// Paths below `prefix` are written with only their first `keptSegments` segments and
    /// kHiddenMark for the rest (all of it when a kept segment holds an escaped character, which
    /// could be an escaped '/'). Call before the first request.
    void HideAfter(const std::string& prefix, size_t keptSegments);

    /// What stands for the hidden part of a path.
    static constexpr char kHiddenMark[] = "[hidden]";

    /// `path` as it is written to the log (hidden parts replaced, not yet escaped).
    std::string Loggable(const std::string& path) const;

    /// Writes the line of an answered request; the user is the one a handler noted in `request`.
    void Write(const HttpRequest& request, int status);

    /// The line for the given parts, without the trailing newline; `timestamp` is seconds since 1970
    /// and an empty user name is written as "-".
    static std::string FormatLine(int64_t timestamp, const std::string& peer, const std::string& method,
                                  const std::string& path, int status, const std::string& username);

private:
    struct Hidden {
        std::string prefix;
        size_t keptSegments;
    };

    std::ostream& out_;
    std::vector<Hidden> hidden_;
    std::mutex mutex_;
};

}  // namespace yundrive
