/*
 * Text and Json share one helper that sets the status, body, content type and a no-store cache
 * header. With appends header lines and returns the response so calls can be chained.
 */
#include "HttpResponse.h"

namespace yundrive {

namespace {

constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kJsonType[] = "application/json; charset=utf-8";

HttpResponse WithBody(int status, const std::string& body, const char* type) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    // With only appends, so a later With("Content-Type", ...) adds a second line rather than
    // replacing this one.
    response.With("Content-Type", type).With("Cache-Control", "no-store");
    return response;
}

}  // namespace

HttpResponse HttpResponse::Text(int status, const std::string& text) {
    return WithBody(status, text, kTextType);
}

HttpResponse HttpResponse::Json(int status, const std::string& json) {
    return WithBody(status, json, kJsonType);
}

HttpResponse& HttpResponse::With(const std::string& name, const std::string& value) {
    headers.push_back({name, value});
    return *this;
}

}  // namespace yundrive
