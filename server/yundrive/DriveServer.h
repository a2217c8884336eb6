#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "AccountService.h"
#include "Authenticator.h"
#include "BlobFolder.h"
#include "DataFolder.h"
#include "FolderLock.h"
#include "HttpLimits.h"
#include "HttpRouter.h"
#include "HttpServer.h"
#include "LoginThrottle.h"
#include "PasswordHasher.h"
#include "RequestLog.h"
#include "StorageService.h"
#include "TokenStore.h"
#include "UserStore.h"

namespace yundrive {

/// What `yundrive serve` can be told beyond the data folder and the address.
struct ServeSettings {
    /// Lifetime of login tokens, seconds (> 0).
    int64_t tokenLifetime = TokenStore::kDefaultLifetime;
    HttpLimits limits;
    LoginPolicy loginPolicy;
    StorageService::Settings storage;
};

/// The server side of `yundrive serve`: the account and storage services on their routes,
/// served by HttpServer.
class DriveServer {
public:
    /// Request lines go to `logOut`.
    DriveServer(DataFolder& folder, const ServeSettings& settings, std::ostream& logOut);
    ~DriveServer();
    DriveServer(const DriveServer&) = delete;
    DriveServer& operator=(const DriveServer&) = delete;

    /// Binds and listens on `host`:`port`; port 0 picks a free port. Returns the bound port.
    /// Throws std::runtime_error when the address cannot be bound.
    int Bind(const std::string& host, int port);

    /// Serves the bound socket until Stop() is called. Returns false when serving failed.
    bool Run();

    /// Stops Run() (from any thread, also before Run() has started).
    void Stop();

    /// The routes of both services, for driving the handlers in process without a socket.
    const HttpRouter& Router() const { return router_; }

private:
    /// Removes what interrupted uploads and crashes left in the content folder, and says so in
    /// the log.
    void SweepLeftovers(std::ostream& logOut);

    DataFolder& folder_;
    FolderLock lock_;
    UserStore users_;
    TokenStore tokens_;
    Authenticator authenticator_;
    PasswordHasher hasher_;
    LoginThrottle throttle_;
    RequestLog log_;
    AccountService accounts_;
    BlobFolder blobs_;
    StorageService storage_;
    HttpRouter router_;
    // Last: it stops before the services it calls go.
    std::unique_ptr<HttpServer> http_;
};

}  // namespace yundrive
