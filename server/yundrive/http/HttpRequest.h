#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yundrive {

/// One header line of a request, as received (name letter case kept).
struct HttpHeader {
    std::string name;
    std::string value;
};

/// The head of one HTTP request as the handlers see it: method, target, header lines in their
/// order and the peer's address. Request bodies never live here: a handler that takes a body
/// receives it piece by piece through a RequestBodySink.
class HttpRequest {
public:
    std::string method;
    /// The request target as sent ("/a/b?x=1").
    std::string target;
    /// The target up to the first "?", still percent-encoded.
    std::string path;
    std::vector<HttpHeader> headers;
    /// The peer's IP address as text.
    std::string peer;
    /// Declared body length (Content-Length); no value when absent or when the body is chunked.
    std::optional<uint64_t> contentLength;
    /// True when the request announces a body (a Content-Length above 0 or chunked coding).
    bool hasBody = false;
    /// The account a handler authenticated, for the request log; empty for none.
    std::string user;

    /// Number of header lines named `name` (letter case ignored).
    size_t HeaderCount(const std::string& name) const;

    /// Value of the first header line named `name` (letter case ignored); empty when there is none.
    std::string Header(const std::string& name) const;
};

}  // namespace yundrive
