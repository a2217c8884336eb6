#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HttpRequest.h"

namespace yundrive {

/// An answer to one request: status, header lines and a body that is either held in memory
/// (short texts and JSON) or read from a file while it is sent (downloads).
struct HttpResponse {
    int status = 200;
    std::vector<HttpHeader> headers;
    std::string body;
    /// When not empty, the body is this file's content instead of `body`.
    std::string bodyFile;

    /// An answer with a text body ("text/plain; charset=utf-8") that is never cached.
    static HttpResponse Text(int status, const std::string& text);
    /// An answer with a JSON body ("application/json; charset=utf-8") that is never cached.
    static HttpResponse Json(int status, const std::string& json);

    /// Adds a header line.
    HttpResponse& With(const std::string& name, const std::string& value);
};

}  // namespace yundrive
