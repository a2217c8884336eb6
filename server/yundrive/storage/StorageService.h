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

/// The storage side of the drive: each user's tree of folders and files. Every route but the
/// download needs "Authorization: Bearer <token>" (401 without) and works only on the token
/// user's own items. Below /openapi/storage/storageService:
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
/// "context"} with the status (400, 401, 403, 404, 409, 411, 300).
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
    };

    StorageService(DriveDatabase& database, BlobFolder& blobs, Authenticator& authenticator,
                   const Settings& settings);

    /// Adds the storage and download routes to `router`.
    void Register(HttpRouter& router);

    /// The address the server listens on, for download addresses when no better one is known.
    void SetListenAddress(const std::string& host, int port);

    HttpResponse Read(HttpRequest& request);
    RouteAnswer Put(HttpRequest& request);
    HttpResponse Delete(HttpRequest& request);
    HttpResponse Download(HttpRequest& request);

private:
    struct Call;
    std::optional<Call> Begin(HttpRequest& request, HttpResponse& refusal);
    HttpResponse ReadItem(const Call& call);
    RouteAnswer StartUpload(const Call& call, const std::string& parentId);
    std::string BaseUrl() const;

    DriveDatabase& database_;
    BlobFolder& blobs_;
    Authenticator& authenticator_;
    Settings settings_;
    CapacityLedger ledger_;
    DownloadSigner signer_;
    StorageWriter writer_;
    std::string listenBase_;
};

}  // namespace yundrive
