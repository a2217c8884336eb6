#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Authenticator.h"
#include "BlobFolder.h"
#include "CapacityLedger.h"
#include "DownloadSigner.h"
#include "DriveDatabase.h"
#include "HttpRouter.h"
#include "StorageWriter.h"

namespace yundrive {

/// The storage side of the drive: each user's tree of folders and files. Its routes are listed in
/// one table (Routes() in StorageService.cpp). Every route but the download needs "Authorization: Bearer
/// <token>" (401 without) and works only on the token user's own items. Below
/// /openapi/storage/storageService:
///
///   GET    /get/<id>  /getList/<id>  /getTree/<id>   the item; with its children; with all below
///   GET    /getLatelyFileChangeTime/<id>             latest change below the item, ms, as text
///   GET    /getByPath        x-openapi-path (escaped)  the item; 300 when the path does not exist
///   GET    /checkEnoughCapacity   x-openapi-type, x-openapi-size: 200 or 403
///   PUT    /create/<parent>  x-openapi-type folder: x-openapi-name, x-openapi-islock, x-openapi-force
///                            x-openapi-type file: the same plus the body (Content-Length needed)
///   DELETE /delete/<id>      x-openapi-type, x-openapi-force
///   PUT    /rename/<id>      x-openapi-type, x-openapi-name
///   PUT    /copy/<id>/<target>  /move/<id>/<target>   x-openapi-force
///
/// and GET /openapi/storage/download/<capability> (DownloadSigner) for the content of a file.
/// Successful answers are the item's JSON (ItemJson), or an envelope {"result": true, ...} for
/// deletes and capacity checks; failures are an envelope {"result": false, "httpStatus",
/// "context"} with the status (400, 401, 403, 404, 409, 411, 300). 403 also answers a request
/// past a limit of Settings: an account's item count, a copy's size, a listing's or tree's size.
/// The id "-1" is every user's root folder.
class StorageService {
public:
    static constexpr char kServicePrefix[] = "/openapi/storage/storageService/";

    struct Settings {
        /// Start of the download addresses ("https://drive.example.org"); empty: "http://" and
        /// the listening address. Never taken from a request.
        std::string publicUrl;
        /// Lifetime of a download address, seconds.
        int64_t urlLifetime = 3600;
        /// Folders and files one account may hold; every route that creates items refuses (403)
        /// before its work when they would exceed it.
        int64_t maxItems = 1000000;
        /// Most items in one listing or tree answer; a larger one is refused (403) before it is
        /// built, so that no answer holds more than a bounded amount of memory.
        int64_t maxTreeItems = 100000;
        /// Most items one copy makes; a larger tree is refused (403) before any work.
        int64_t maxCopyItems = 20000;
    };

    /// `treeReads` is a second connection to `database`'s file, for listings and trees.
    StorageService(DriveDatabase& database, DriveDatabase& treeReads, BlobFolder& blobs,
                   Authenticator& authenticator, const Settings& settings);

    /// Adds the storage and download routes to `router`.
    void Register(HttpRouter& router);

    /// Removes what interrupted removals of trees left (StorageWriter::RemoveDetached); call
    /// only while no request is served. Returns the number of items removed.
    int64_t RemoveDetached() { return writer_.RemoveDetached(); }

    /// The address the server listens on, for download addresses when no better one is known.
    void SetListenAddress(const std::string& host, int port);

    /// Handler of every storage route: authenticates, then runs the route of Routes() that
    /// matches the method and path (404 when none does).
    RouteAnswer Dispatch(HttpRequest& request);
    /// Handler of the download route.
    HttpResponse Download(HttpRequest& request);

private:
    struct Call;
    struct Route;
    /// The storage routes, in one table.
    static const std::vector<Route>& Routes();
    static bool Matches(const Route& route, const Call& call, std::vector<std::string>& args);
    std::optional<Call> Begin(HttpRequest& request, HttpResponse& refusal);

    RouteAnswer GetItem(const Call& call, const std::vector<std::string>& args);
    RouteAnswer GetList(const Call& call, const std::vector<std::string>& args);
    RouteAnswer GetTree(const Call& call, const std::vector<std::string>& args);
    RouteAnswer GetChangeTime(const Call& call, const std::vector<std::string>& args);
    RouteAnswer GetByPath(const Call& call, const std::vector<std::string>& args);
    RouteAnswer CheckCapacity(const Call& call, const std::vector<std::string>& args);
    RouteAnswer Create(const Call& call, const std::vector<std::string>& args);
    RouteAnswer RenameItem(const Call& call, const std::vector<std::string>& args);
    RouteAnswer CopyItem(const Call& call, const std::vector<std::string>& args);
    RouteAnswer MoveItem(const Call& call, const std::vector<std::string>& args);
    RouteAnswer DeleteItem(const Call& call, const std::vector<std::string>& args);

    RouteAnswer StartUpload(const Call& call, const std::string& parentId);
    /// The owner's item `id`, or StorageError 404.
    StorageItem ItemOf(int64_t owner, const std::string& id);
    /// StorageError 403 for an answer of more than maxTreeItems items.
    void CheckAnswerSize(size_t items) const;
    std::string BaseUrl() const;

    DriveDatabase& database_;
    DriveDatabase& treeReads_;
    BlobFolder& blobs_;
    Authenticator& authenticator_;
    Settings settings_;
    CapacityLedger ledger_;
    DownloadSigner signer_;
    StorageWriter writer_;
    std::string listenBase_;
};

}  // namespace yundrive
