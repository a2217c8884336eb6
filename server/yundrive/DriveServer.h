#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "AccountService.h"
#include "Authenticator.h"
#include "DataFolder.h"
#include "PasswordHasher.h"
#include "RequestLog.h"
#include "TokenStore.h"
#include "UserStore.h"

namespace httplib {
class Server;
}

namespace yundrive {

/// The HTTP side of `yundrive serve`: the server socket, the worker threads and the services
/// (the account service now; the storage service joins here). Requests are answered on
/// cpp-httplib's thread pool; the stores serialise their database work.
class DriveServer {
public:
    /// Longest request body accepted, bytes. The account routes take no body.
    static constexpr size_t kMaxPayloadBytes = 64 * 1024;

    /// `tokenLifetime` in seconds (> 0); request lines go to `logOut`.
    DriveServer(DataFolder& folder, int64_t tokenLifetime, std::ostream& logOut);
    ~DriveServer();
    DriveServer(const DriveServer&) = delete;
    DriveServer& operator=(const DriveServer&) = delete;

    /// Binds and listens on `host`:`port`; port 0 picks a free port. Returns the bound port.
    /// Throws std::runtime_error when the address cannot be bound.
    int Bind(const std::string& host, int port);

    /// Serves the bound socket until Stop() is called. Returns false when serving failed.
    bool Run();

    /// Stops Run() (from any thread, also before Run() has started); requests in progress are
    /// completed.
    void Stop();

private:
    UserStore users_;
    TokenStore tokens_;
    Authenticator authenticator_;
    PasswordHasher hasher_;
    RequestLog log_;
    AccountService accounts_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace yundrive
