#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "RequestBodySink.h"

namespace yundrive {

/// What a handler makes of a request head: an answer, or a sink that takes the request's body
/// (and answers when it is complete).
struct RouteAnswer {
    HttpResponse response;
    std::unique_ptr<RequestBodySink> sink;
};

/// Maps method and path to handlers. Paths match exactly, or by prefix for routes added with a
/// prefix (the handler reads the rest of the path itself). An unknown path is answered 404, a
/// known path with another method 405. Handlers run on the server's worker threads and must be
/// thread-safe.
class HttpRouter {
public:
    using Handler = std::function<HttpResponse(HttpRequest&)>;
    using StreamingHandler = std::function<RouteAnswer(HttpRequest&)>;

    /// A route for exactly `path`.
    void Add(const std::string& method, const std::string& path, Handler handler);
    /// A route for every path that begins with `prefix`.
    void AddPrefix(const std::string& method, const std::string& prefix, Handler handler);
    /// A prefix route whose handler may ask for the request body.
    void AddStreaming(const std::string& method, const std::string& prefix, StreamingHandler handler);

    /// Runs the handler of the request's route, or answers 404 or 405.
    RouteAnswer Dispatch(HttpRequest& request) const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        StreamingHandler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace yundrive
