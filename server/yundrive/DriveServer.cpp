#include "DriveServer.h"

#include "ItemStore.h"

namespace yundrive {

namespace {

/// Incoming uploads and unreferenced contents older than this are leftovers of a crash; younger
/// ones may belong to a second server process on the same drive that is still at work.
constexpr int64_t kLeftoverAgeSeconds = 6 * 3600;

}  // namespace

DriveServer::DriveServer(DataFolder& folder, const ServeSettings& settings, std::ostream& logOut)
    : folder_(folder),
      users_(folder.Database()),
      tokens_(folder.Database(), settings.tokenLifetime),
      authenticator_(users_, tokens_),
      throttle_(settings.loginPolicy),
      log_(logOut),
      accounts_(users_, tokens_, authenticator_, folder.Key(), hasher_, throttle_),
      blobs_(folder.Directory()),
      storage_(folder.Database(), blobs_, authenticator_, settings.storage) {
    SweepLeftovers();
    accounts_.Register(router_);
    storage_.Register(router_);
    http_ = std::make_unique<HttpServer>(router_, log_, settings.limits);
}

DriveServer::~DriveServer() = default;

int DriveServer::Bind(const std::string& host, int port) {
    const int bound = http_->Bind(host, port);
    storage_.SetListenAddress(host, bound);
    return bound;
}

void DriveServer::SweepLeftovers() {
    DriveDatabase& database = folder_.Database();
    blobs_.Sweep(
        [&database](const std::string& id) {
            auto guard = database.Lock();
            const auto item = ItemStore(database).FindAnyOwner(id);
            return item && !item->IsFolder();
        },
        kLeftoverAgeSeconds);
}

bool DriveServer::Run() { return http_->Run(); }

void DriveServer::Stop() { http_->Stop(); }

}  // namespace yundrive
