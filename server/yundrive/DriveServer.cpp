#include "DriveServer.h"

#include "ItemStore.h"

namespace yundrive {

DriveServer::DriveServer(DataFolder& folder, const ServeSettings& settings, std::ostream& logOut)
    : folder_(folder),
      lock_(folder.Directory()),
      users_(folder.Database()),
      tokens_(folder.Database(), settings.tokenLifetime),
      authenticator_(users_, tokens_),
      throttle_(settings.loginPolicy),
      log_(logOut),
      accounts_(users_, tokens_, authenticator_, folder.Key(), hasher_, throttle_),
      blobs_(folder.Directory()),
      storage_(folder.Database(), folder.ReadDatabase(), blobs_, authenticator_, settings.storage) {
    // The id and the expiry of a download address stay readable; its signature never reaches
    // the log, since the address alone lets its holder fetch the file.
    log_.HideAfter(DownloadSigner::kPathPrefix, 2);
    SweepLeftovers(logOut);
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

namespace {

/// With another server at work on the same drive, only leftovers older than this are removed:
/// younger ones may be its uploads in progress.
constexpr int64_t kSharedLeftoverAgeSeconds = 6 * 3600;

}  // namespace

void DriveServer::SweepLeftovers(std::ostream& logOut) {
    // Alone on the folder, whatever is in progress there is what a stopped server left.
    const bool alone = lock_.Alone();
    DriveDatabase& database = folder_.Database();
    int partial = 0;
    const int removed = blobs_.Sweep(
        [&database](const std::string& id) {
            auto guard = database.Lock();
            const auto item = ItemStore(database).FindAnyOwner(id);
            return item && !item->IsFolder();
        },
        alone ? 0 : kSharedLeftoverAgeSeconds, &partial);
    const int64_t detached = alone ? storage_.RemoveDetached() : 0;
    lock_.Share();
    logOut << "yundrive: removed leftovers at start: " << partial << " partial uploads, " << removed - partial
           << " stored files without an item, " << detached << " items of unfinished removals"
           << (alone ? "" : " (only those older than 6 hours: another server uses the drive)") << "\n"
           << std::flush;
}

bool DriveServer::Run() { return http_->Run(); }

void DriveServer::Stop() { http_->Stop(); }

}  // namespace yundrive
