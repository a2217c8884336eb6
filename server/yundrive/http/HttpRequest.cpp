/*
 * Looks up request header names with strcasecmp, scanning the lines in the order they were
 * received.
 */
#include "HttpRequest.h"

#include <strings.h>

namespace yundrive {

// The count tells a repeated header apart from a single one.
size_t HttpRequest::HeaderCount(const std::string& name) const {
    size_t count = 0;
    for (const HttpHeader& header : headers) {
        if (strcasecmp(header.name.c_str(), name.c_str()) == 0) ++count;
    }
    return count;
}

std::string HttpRequest::Header(const std::string& name) const {
    for (const HttpHeader& header : headers) {
        if (strcasecmp(header.name.c_str(), name.c_str()) == 0) return header.value;
    }
    return {};
}

}  // namespace yundrive
