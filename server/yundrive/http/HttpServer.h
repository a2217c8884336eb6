#pragma once

#include <memory>
#include <string>

#include "HttpLimits.h"
#include "HttpRouter.h"
#include "RequestLog.h"

namespace yundrive {

/// The drive's HTTP/1.1 server, event-driven: a few threads wait on every connection at once, so
/// an idle or slow connection holds no thread, and the handlers run on a separate pool of
/// workers. Every connection is bounded by HttpLimits (header block size and time, idle time,
/// connection count). Header lines with control characters (a zero byte, for instance) are
/// refused with 400, oversized header blocks with 431. One line per answered request goes to the
/// request log.
class HttpServer {
public:
    /// `router` and `log` must outlive the server.
    HttpServer(const HttpRouter& router, RequestLog& log, const HttpLimits& limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds and listens on `host`:`port` with the system's longest accept queue; port 0 picks a
    /// free port. Returns the bound port. Throws std::runtime_error when the address cannot be
    /// bound.
    int Bind(const std::string& host, int port);

    /// Serves the bound socket until Stop() is called. Returns false when serving failed.
    bool Run();

    /// Stops Run() from any thread, also before Run() has started. Handlers that are running
    /// complete their work.
    void Stop();

    /// The accept queue length used by Bind: the system's maximum (net.core.somaxconn).
    static int ListenBacklog();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace yundrive
