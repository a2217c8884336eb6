/*
 * Serves the storage API. Dispatch authenticates each request, decodes the path below
 * kServicePrefix and runs the first matching route of the table, turning any StorageError into a
 * JSON failure. Reads use ItemStore under the main connection's lock, or, for listings and trees,
 * the second connection inside a read transaction; changes go through writer_. Uploads reserve
 * capacity in ledger_ and return an UploadSink for the body. Download serves signer_'s addresses
 * without a token.
 */
#include "StorageService.h"
#include "HttpStatus.h"

#include <algorithm>

#include "ItemJson.h"
#include "ItemName.h"
#include "ItemStore.h"
#include "JsonAnswer.h"
#include "PercentCoding.h"
#include "SqlReadTransaction.h"
#include "UnixTime.h"
#include "UploadSink.h"

namespace yundrive {

namespace {

constexpr char kTypeHeader[] = "x-openapi-type";
constexpr char kNameHeader[] = "x-openapi-name";
constexpr char kSizeHeader[] = "x-openapi-size";
constexpr char kLockHeader[] = "x-openapi-islock";
constexpr char kForceHeader[] = "x-openapi-force";
constexpr char kPathHeader[] = "x-openapi-path";
/// Longest decimal size accepted (fits a signed 64-bit number).
constexpr size_t kMaxSizeDigits = 18;

StorageError BadRequest(const std::string& message) { return StorageError(HttpStatus::kBadRequest, message); }

/// The item kind of the x-openapi-type header: "file" or "folder".
std::string KindOf(const HttpRequest& request) {
    const std::string kind = request.Header(kTypeHeader);
    if (kind != StorageItem::kFile && kind != StorageItem::kFolder) {
        throw BadRequest("x-openapi-type must be file or folder");
    }
    return kind;
}

/// x-openapi-force: "true" or "false"; absent means false.
bool ForceOf(const HttpRequest& request) {
    // The count separates an absent header from an empty one: a present but empty x-openapi-force
    // is refused, not read as false.
    if (request.HeaderCount(kForceHeader) == 0) return false;
    const std::string force = request.Header(kForceHeader);
    if (force == "true") return true;
    if (force == "false") return false;
    throw BadRequest("x-openapi-force must be true or false");
}

/// x-openapi-islock: "n" (or absent) or "p".
std::string LockOf(const HttpRequest& request) {
    if (request.HeaderCount(kLockHeader) == 0) return "n";
    const std::string lock = request.Header(kLockHeader);
    if (lock != "n" && lock != "p") throw BadRequest("x-openapi-islock must be n or p");
    return lock;
}

/// The decoded and checked name of the x-openapi-name header. Clients that create top-level
/// folders by path send a folder's name with its leading '/' ("/App" under the root "-1") and
/// look the folder up as "/App" afterwards: with pathStyle, one leading '/' is the path's, not
/// the name's.
std::string NameOf(const HttpRequest& request, bool pathStyle = false) {
    // A repeated header is refused just like a missing one. Decoding comes first, so the name
    // rules apply to the decoded bytes.
    if (request.HeaderCount(kNameHeader) != 1) throw BadRequest("one x-openapi-name header is needed");
    auto name = PercentCoding::Decode(request.Header(kNameHeader));
    if (!name) throw BadRequest("x-openapi-name is not percent-encoded text");
    // Example: "/App" becomes "App". A lone "/" is kept and then refused as a path separator, and
    // "//App" keeps one "/" and is refused too.
    if (pathStyle && name->size() > 1 && name->front() == '/') name->erase(0, 1);
    const std::string problem = ItemName::Problem(*name);
    if (!problem.empty()) throw BadRequest(problem);
    return *name;
}

int64_t SizeOf(const std::string& text) {
    // At most 18 digits means at most 999,999,999,999,999,999, below the signed 64-bit maximum of
    // about 9.22e18, so stoll cannot overflow. Signs, spaces and an empty value are refused;
    // leading zeros are accepted.
    if (text.empty() || text.size() > kMaxSizeDigits ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw BadRequest("x-openapi-size must be a whole number of bytes");
    }
    return std::stoll(text);
}

HttpResponse Failure(const StorageError& error) { return JsonAnswer::Failure(error.Status(), error.what()); }

}  // namespace

struct StorageService::Call {
    HttpRequest& request;
    UserRecord user;
    /// The decoded path segments after the service prefix ("get", "<id>").
    std::vector<std::string> segments;
    // Builds each file's download address at the moment its JSON node is written.
    ItemJson::UrlOf urlOf;
};

/// One storage route: its method, its path below the service prefix ("{...}" stands for one
/// segment, handed to the handler in order) and its handler.
struct StorageService::Route {
    const char* method;
    const char* pattern;
    // A member function pointer; Dispatch calls it on this.
    RouteAnswer (StorageService::*handler)(const Call& call, const std::vector<std::string>& args);
};

const std::vector<StorageService::Route>& StorageService::Routes() {
    // Dispatch tries the routes in this order and the first match wins. Each pattern fixes its
    // segment count, so "get/{id}" matches exactly two segments.
    static const std::vector<Route> routes = {
        {"GET", "get/{id}", &StorageService::GetItem},
        {"GET", "getList/{id}", &StorageService::GetList},
        {"GET", "getTree/{id}", &StorageService::GetTree},
        {"GET", "getLatelyFileChangeTime/{id}", &StorageService::GetChangeTime},
        {"GET", "getByPath", &StorageService::GetByPath},
        {"GET", "checkEnoughCapacity", &StorageService::CheckCapacity},
        {"PUT", "create/{parent}", &StorageService::Create},
        {"PUT", "rename/{id}", &StorageService::RenameItem},
        {"PUT", "copy/{id}/{target}", &StorageService::CopyItem},
        {"PUT", "move/{id}/{target}", &StorageService::MoveItem},
        {"DELETE", "delete/{id}", &StorageService::DeleteItem},
    };
    return routes;
}

// writer_ is given ledger_, the same ledger that CheckCapacity and StartUpload use, so both sides
// work on one set of reservations.
StorageService::StorageService(DriveDatabase& database, DriveDatabase& treeReads, BlobFolder& blobs,
                               Authenticator& authenticator, const Settings& settings)
    : database_(database),
      treeReads_(treeReads),
      blobs_(blobs),
      authenticator_(authenticator),
      settings_(settings),
      signer_(settings.urlLifetime),
      writer_(database, treeReads, blobs, ledger_, {settings.maxItems, settings.maxCopyItems}) {}

void StorageService::Register(HttpRouter& router) {
    // Every method of the table's routes reaches Dispatch, which authenticates before it matches
    // a route, so that an unknown path tells nobody without a token more than a known one.
    std::vector<std::string> methods;
    // Each method is collected once (GET, PUT and DELETE for this table), so the router gets one
    // streaming handler per method for the whole prefix.
    for (const Route& route : Routes()) {
        if (std::find(methods.begin(), methods.end(), route.method) == methods.end())
            methods.push_back(route.method);
    }
    for (const std::string& method : methods) {
        router.AddStreaming(method, kServicePrefix,
                            [this](HttpRequest& request) { return Dispatch(request); });
    }
    // Download bypasses Dispatch and needs no token; the signed path is its permission.
    router.AddPrefix("GET", DownloadSigner::kPathPrefix,
                     [this](HttpRequest& request) { return Download(request); });
}

void StorageService::SetListenAddress(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    listenBase_ = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string StorageService::BaseUrl() const {
    // Never the request's Host header: whoever sends the request would choose where the next
    // download of the answer's addresses goes.
    return settings_.publicUrl.empty() ? listenBase_ : settings_.publicUrl;
}

std::optional<StorageService::Call> StorageService::Begin(HttpRequest& request, HttpResponse& refusal) {
    const auto user = authenticator_.Authenticate(request);
    if (!user) {
        refusal = JsonAnswer::Failure(HttpStatus::kUnauthorized, "invalid or expired token")
                      .With("WWW-Authenticate", "Bearer");
        return std::nullopt;
    }
    request.user = user->username;
    // sizeof counts the terminating NUL, hence the - 1. The path is taken to start with
    // kServicePrefix, the prefix registered in Register.
    const auto segments = PercentCoding::DecodeSegments(request.path.substr(sizeof(kServicePrefix) - 1));
    if (!segments) {
        refusal =
            JsonAnswer::Failure(HttpStatus::kBadRequest, "the request path is not percent-encoded text");
        return std::nullopt;
    }
    const std::string base = BaseUrl();
    const DownloadSigner& signer = signer_;
    // Each expiry counts from the moment its address is made, not from the start of the request.
    // The signer is captured by reference, so a Call must not outlive this service.
    ItemJson::UrlOf urlOf = [base, &signer](const StorageItem& item) {
        return base + signer.PathFor(item.id, UnixTime::Now());
    };
    return Call{request, *user, *segments, urlOf};
}

bool StorageService::Matches(const Route& route, const Call& call, std::vector<std::string>& args) {
    if (call.request.method != route.method) return false;
    // args is reused from one route to the next, so it is cleared before each attempt.
    args.clear();
    size_t start = 0;
    const std::string pattern = route.pattern;
    for (const std::string& segment : call.segments) {
        if (start > pattern.size()) return false;
        // Trace "copy/{id}/{target}" (18 characters) with the segments copy, a and b: the parts
        // end at 4, 9 and 18, start becomes 19 > 18, and args is a, b. Two segments leave start at
        // 10, not past the end, so the match fails; a fourth segment fails at the check at the top
        // of the loop.
        const size_t end = std::min(pattern.find('/', start), pattern.size());
        const std::string part = pattern.substr(start, end - start);
        // size > 2 makes a bare "{}" compare as literal text.
        if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
            args.push_back(segment);
        } else if (part != segment) {
            return false;
        }
        start = end + 1;
    }
    return start > pattern.size();
}

RouteAnswer StorageService::Dispatch(HttpRequest& request) {
    HttpResponse refusal;
    const auto call = Begin(request, refusal);
    if (!call) return {refusal, nullptr};
    std::vector<std::string> args;
    for (const Route& route : Routes()) {
        if (!Matches(route, *call, args)) continue;
        try {
            // Only StorageError becomes a JSON failure here; any other exception propagates out of
            // Dispatch.
            return (this->*route.handler)(*call, args);
        } catch (const StorageError& error) {
            return {Failure(error), nullptr};
        }
    }
    return {JsonAnswer::Failure(HttpStatus::kNotFound, "no such service"), nullptr};
}

namespace {

RouteAnswer Answer(HttpResponse response) { return {std::move(response), nullptr}; }

}  // namespace

StorageItem StorageService::ItemOf(int64_t owner, const std::string& id) {
    // The main connection's lock is held for just this one Find.
    auto guard = database_.Lock();
    const auto item = ItemStore(database_).Find(owner, id);
    if (!item) throw StorageError(HttpStatus::kNotFound, "no such item");
    return *item;
}

void StorageService::CheckAnswerSize(size_t items) const {
    // Lists are read with limit maxTreeItems and so hold at most maxTreeItems + 1 items; that one
    // extra item is what triggers the 403.
    if (static_cast<int64_t>(items) > settings_.maxTreeItems) {
        throw StorageError(HttpStatus::kForbidden, "the answer would hold more than " +
                                                       std::to_string(settings_.maxTreeItems) +
                                                       " items: read the tree folder by folder");
    }
}

RouteAnswer StorageService::GetItem(const Call& call, const std::vector<std::string>& args) {
    return Answer(JsonAnswer::Ok(ItemJson::Node(ItemOf(call.user.id, args[0]), call.urlOf)));
}

RouteAnswer StorageService::GetList(const Call& call, const std::vector<std::string>& args) {
    std::vector<StorageItem> children;
    std::optional<StorageItem> item;
    {
        // On the second connection, in one read transaction: a long listing holds up no writer
        // and no one else's request.
        SqlReadTransaction reading(treeReads_);
        ItemStore items(treeReads_);
        item = items.Find(call.user.id, args[0]);
        if (!item) throw StorageError(HttpStatus::kNotFound, "no such item");
        // A file item answers with an empty children array.
        if (item->IsFolder()) children = items.Children(call.user.id, item->id, settings_.maxTreeItems);
    }
    CheckAnswerSize(children.size());
    return Answer(JsonAnswer::Ok(ItemJson::Listing(*item, children, call.urlOf)));
}

RouteAnswer StorageService::GetTree(const Call& call, const std::vector<std::string>& args) {
    std::vector<StorageItem> below;
    std::optional<StorageItem> item;
    {
        // On the second connection, in one read transaction: the item and everything below it
        // as they were at one moment, while the writers go on.
        SqlReadTransaction reading(treeReads_);
        ItemStore items(treeReads_);
        item = items.Find(call.user.id, args[0]);
        if (!item) throw StorageError(HttpStatus::kNotFound, "no such item");
        if (item->IsFolder()) below = items.Descendants(call.user.id, item->id, settings_.maxTreeItems);
    }
    // Built without the database: another request need not wait for this one's answer.
    CheckAnswerSize(below.size());
    return Answer(JsonAnswer::Ok(ItemJson::Tree(*item, below, call.urlOf)));
}

RouteAnswer StorageService::GetChangeTime(const Call& call, const std::vector<std::string>& args) {
    // Both reads happen under one lock, so the item cannot disappear between the check and
    // LatestChange.
    auto guard = database_.Lock();
    ItemStore items(database_);
    if (!items.Find(call.user.id, args[0])) throw StorageError(HttpStatus::kNotFound, "no such item");
    return Answer(HttpResponse::Text(200, std::to_string(items.LatestChange(call.user.id, args[0]))));
}

RouteAnswer StorageService::GetByPath(const Call& call, const std::vector<std::string>&) {
    const auto path = PercentCoding::Decode(call.request.Header(kPathHeader));
    if (call.request.HeaderCount(kPathHeader) != 1 || !path || path->empty() || path->front() != '/') {
        throw BadRequest("x-openapi-path must be one escaped path that begins with /");
    }
    // The path was decoded whole already; its "/" now separate the names.
    std::vector<std::string> names;
    // Trace: "/a//b/" gives the names a and b. Empty names between slashes are skipped, so "/"
    // alone gives no names and resolves to the root.
    size_t start = 1;
    while (start <= path->size()) {
        const size_t end = std::min(path->find('/', start), path->size());
        if (end > start) names.push_back(path->substr(start, end - start));
        start = end + 1;
    }
    std::optional<StorageItem> item;
    {
        auto guard = database_.Lock();
        item = ItemStore(database_).Resolve(call.user.id, names);
    }
    if (!item) throw StorageError(HttpStatus::kPathMissing, "the path does not exist");
    return Answer(JsonAnswer::Ok(ItemJson::Node(*item, call.urlOf)));
}

RouteAnswer StorageService::CheckCapacity(const Call& call, const std::vector<std::string>&) {
    // Only the header is validated; the kind does not change the capacity check.
    KindOf(call.request);
    const int64_t size = SizeOf(call.request.Header(kSizeHeader));
    ItemStore::Capacity capacity;
    {
        auto guard = database_.Lock();
        capacity = ItemStore(database_).CapacityOf(call.user.id);
    }
    // The ledger decides what is free, not the stored used bytes alone. StartUpload releases
    // upload.size there when the incoming file cannot be created, which shows the ledger also
    // holds amounts for uploads in progress.
    const int64_t free = ledger_.Free(call.user.id, capacity.total, capacity.used);
    if (size > free) {
        throw StorageError(HttpStatus::kForbidden,
                           "not enough capacity: " + std::to_string(free) + " bytes free");
    }
    return Answer(JsonAnswer::Success("enough capacity"));
}

RouteAnswer StorageService::Create(const Call& call, const std::vector<std::string>& args) {
    // A file answers with a sink for its body. A folder is made at once, using the path-style name
    // rule.
    if (KindOf(call.request) == StorageItem::kFile) return StartUpload(call, args[0]);
    const StorageItem folder = writer_.MakeFolder(call.user.id, args[0], NameOf(call.request, true),
                                                  LockOf(call.request), ForceOf(call.request));
    return Answer(JsonAnswer::Ok(ItemJson::Node(folder, call.urlOf)));
}

RouteAnswer StorageService::RenameItem(const Call& call, const std::vector<std::string>& args) {
    const StorageItem item =
        writer_.Rename(call.user.id, args[0], KindOf(call.request), NameOf(call.request));
    return Answer(JsonAnswer::Ok(ItemJson::Node(item, call.urlOf)));
}

RouteAnswer StorageService::CopyItem(const Call& call, const std::vector<std::string>& args) {
    const StorageItem item = writer_.Copy(call.user.id, args[0], args[1], ForceOf(call.request));
    return Answer(JsonAnswer::Ok(ItemJson::Node(item, call.urlOf)));
}

RouteAnswer StorageService::MoveItem(const Call& call, const std::vector<std::string>& args) {
    const StorageItem item = writer_.Move(call.user.id, args[0], args[1], ForceOf(call.request));
    return Answer(JsonAnswer::Ok(ItemJson::Node(item, call.urlOf)));
}

RouteAnswer StorageService::DeleteItem(const Call& call, const std::vector<std::string>& args) {
    writer_.Delete(call.user.id, args[0], KindOf(call.request), ForceOf(call.request));
    return Answer(JsonAnswer::Success("deleted"));
}

RouteAnswer StorageService::StartUpload(const Call& call, const std::string& parentId) {
    const HttpRequest& request = call.request;
    StorageWriter::Upload upload;
    upload.owner = call.user.id;
    upload.parentId = parentId;
    upload.name = NameOf(request);
    upload.force = ForceOf(request);
    upload.isLock = LockOf(request);
    // Without a Content-Length the size to reserve is unknown, so the request is refused before
    // BeginUpload.
    if (!request.contentLength) {
        return {JsonAnswer::Failure(HttpStatus::kLengthRequired, "an upload needs a Content-Length"),
                nullptr};
    }
    upload.size = static_cast<int64_t>(*request.contentLength);
    // x-openapi-size is optional, but when sent it must equal the Content-Length.
    if (request.HeaderCount(kSizeHeader) > 0 && SizeOf(request.Header(kSizeHeader)) != upload.size) {
        throw BadRequest("x-openapi-size differs from the Content-Length");
    }
    // A reservation exists from here on, so if CreateIncoming throws it is released before the
    // exception is rethrown.
    writer_.BeginUpload(upload);
    std::string incomingPath;
    int fd = -1;
    try {
        fd = blobs_.CreateIncoming(incomingPath);
    } catch (...) {
        ledger_.Release(upload.owner, upload.size);
        throw;
    }
    // commit and release copy upload, so they stay valid after this call returns. The sink
    // receives them together with the file descriptor and the incoming path.
    auto commit = [this, upload, urlOf = call.urlOf](const std::string& path, const std::string& md5) {
        return JsonAnswer::Ok(ItemJson::Node(writer_.CommitUpload(upload, path, md5), urlOf));
    };
    auto release = [this, upload] { ledger_.Release(upload.owner, upload.size); };
    return {HttpResponse(), std::make_unique<UploadSink>(fd, incomingPath, upload.size, commit, release)};
}

HttpResponse StorageService::Download(HttpRequest& request) {
    const auto segments =
        PercentCoding::DecodeSegments(request.path.substr(sizeof(DownloadSigner::kPathPrefix) - 1));
    std::string tail;
    // The segments are decoded and rejoined with "/", so Check sees "<id>/<expiry>/<signature>" in
    // decoded form. A path that does not decode yields an empty id and the same 403 as a bad
    // signature.
    for (size_t i = 0; segments && i < segments->size(); ++i) tail += (i ? "/" : "") + (*segments)[i];
    const std::string id = segments ? signer_.Check(tail, UnixTime::Now()) : std::string();
    if (id.empty())
        return JsonAnswer::Failure(HttpStatus::kForbidden,
                                   "the download address is not valid or has expired");
    std::optional<StorageItem> item;
    {
        auto guard = database_.Lock();
        // The lock covers only the lookup; the file itself is served after the lock is released.
        item = ItemStore(database_).FindAnyOwner(id);
    }
    // A folder id gets the same 404 as a file that no longer exists.
    if (!item || item->IsFolder()) return JsonAnswer::Failure(HttpStatus::kNotFound, "no such file");
    HttpResponse response;
    response.bodyFile = blobs_.PathOf(id);
    response.With("Content-Type", "application/octet-stream").With("Cache-Control", "private, no-store");
    // The ETag is the stored MD5 in quotes; an item without an MD5 gets no ETag.
    if (!item->md5.empty()) response.With("ETag", "\"" + item->md5 + "\"");
    return response;
}

}  // namespace yundrive
