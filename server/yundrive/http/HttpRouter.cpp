/*
 * Routes are kept in the order they are added. Add and AddPrefix wrap plain handlers so that every
 * route carries a handler returning a RouteAnswer, with no sink for those. Dispatch scans every
 * route and runs the matching one with the longest path. Failing that, it answers 405 with an
 * Allow list built from the other methods seen on that path, otherwise 404.
 */
#include "HttpRouter.h"
#include "HttpStatus.h"

#include "JsonAnswer.h"

namespace yundrive {

namespace {

bool Matches(const std::string& routePath, bool prefix, const std::string& path) {
    // A prefix "/files/" matches "/files/a/b" and "/files/" itself, but not "/file".
    return prefix ? path.compare(0, routePath.size(), routePath) == 0 : path == routePath;
}

}  // namespace

void HttpRouter::Add(const std::string& method, const std::string& path, Handler handler) {
    // A null sink means the handler's response is the final answer.
    routes_.push_back({method, path, false, [handler](HttpRequest& request) {
                           return RouteAnswer{handler(request), nullptr};
                       }});
}

void HttpRouter::AddPrefix(const std::string& method, const std::string& prefix, Handler handler) {
    routes_.push_back({method, prefix, true, [handler](HttpRequest& request) {
                           return RouteAnswer{handler(request), nullptr};
                       }});
}

void HttpRouter::AddStreaming(const std::string& method, const std::string& prefix,
                              StreamingHandler handler) {
    routes_.push_back({method, prefix, true, std::move(handler)});
}

RouteAnswer HttpRouter::Dispatch(HttpRequest& request) const {
    // The longest matching path wins, so that a prefix route never shadows a more exact one.
    const Route* best = nullptr;
    std::string allowed;
    for (const Route& route : routes_) {
        if (!Matches(route.path, route.prefix, request.path)) continue;
        if (route.method != request.method) {
            // A method appears only once in Allow even when several routes for the path use it.
            if (allowed.find(route.method) == std::string::npos)
                allowed += (allowed.empty() ? "" : ", ") + route.method;
            continue;
        }
        // With equal lengths the earlier route is kept. For GET routes on prefix "/files/" and
        // exact "/files/list", a request for "/files/list" gets the exact one.
        if (!best || route.path.size() > best->path.size()) best = &route;
    }
    // A 405 only happens when no route matches both path and method.
    if (best) return best->handler(request);
    if (!allowed.empty()) {
        RouteAnswer answer{JsonAnswer::Failure(HttpStatus::kMethodNotAllowed, "method not allowed here"),
                           nullptr};
        answer.response.With("Allow", allowed);
        return answer;
    }
    return {JsonAnswer::Failure(HttpStatus::kNotFound, "no such service"), nullptr};
}

}  // namespace yundrive
