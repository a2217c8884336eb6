#pragma once

#include <string>

#include <json/json.h>

#include "HttpResponse.h"

namespace yundrive {

/// The drive's JSON answers: compact UTF-8 JSON, and the result envelope that clients read from
/// failed (and some successful) storage answers: {"result": bool, "httpStatus": int, "context": text}.
class JsonAnswer {
public:
    /// `value` as compact JSON with UTF-8 kept as is.
    static std::string Write(const Json::Value& value);

    /// An answer with the envelope {"result": false, "httpStatus": status, "context": message}.
    static HttpResponse Failure(int status, const std::string& message);

    /// A 200 answer with the envelope {"result": true, "httpStatus": 200, "context": message}.
    static HttpResponse Success(const std::string& message);

    /// A 200 answer with `value` as its JSON body.
    static HttpResponse Ok(const Json::Value& value);
};

}  // namespace yundrive
