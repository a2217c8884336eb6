#include "DriveServer.h"

namespace yundrive {

DriveServer::DriveServer(DataFolder& folder, const ServeSettings& settings, std::ostream& logOut)
    : folder_(folder),
      users_(folder.Database()),
      tokens_(folder.Database(), settings.tokenLifetime),
      authenticator_(users_, tokens_),
      throttle_(settings.loginPolicy),
      log_(logOut),
      accounts_(users_, tokens_, authenticator_, folder.Key(), hasher_, throttle_) {
    accounts_.Register(router_);
    http_ = std::make_unique<HttpServer>(router_, log_, settings.limits);
}

DriveServer::~DriveServer() = default;

int DriveServer::Bind(const std::string& host, int port) { return http_->Bind(host, port); }

bool DriveServer::Run() { return http_->Run(); }

void DriveServer::Stop() { http_->Stop(); }

}  // namespace yundrive
