/*
 * Implements the storage client's operations as authorised HTTP exchanges with the storage server,
 * and each exchange records its outcome in the service's last response code and message. An
 * operation builds its request with CYunFileServiceCalls::NewRequest, adds its own header lines,
 * then the login through Authorise, picks a method and hands the request to Run. Run performs the
 * exchange and records either the transport failure or the status. BodyOutcome, Relocate or the
 * operation itself then turns the status and body into the result it returns. JSON answers are
 * parsed into a copy of the caller's node, and EnsureYunDirExist and GetFileInfoPathFromId combine
 * these look-ups into walks down and up the folder tree.
 */
#include "file/VornelYunFileService.h"

#include <utility>

#include "internal/CYunAuthorisation.h"
#include "internal/CYunEscape.h"
#include "internal/CYunFileNodeReader.h"
#include "internal/CYunJson.h"
#include "internal/CYunRequest.h"
#include "internal/CYunSettings.h"
#include "internal/CYunTreeCache.h"
#include "internal/YunProtocol.h"
#include "platform/TextCodec.h"
#include "service/YunResultMsg.h"

using namespace vornelyun;

namespace {

// Messages of the storage operations (user-visible texts of the drive client).
constexpr const wchar_t* kBadJsonMessage = L"json 解析错误";
constexpr const wchar_t* kMakeDirFailedMessage = L"创建文件夹失败!";
constexpr const wchar_t* kMakeDirNoAnswerMessage = L"创建文件夹失败，并且没有拿到服务器给出的任何信息。!";
constexpr const wchar_t* kCopyNoAnswerMessage = L"没有拿到错误信息";

// Operation words of the reading exchanges.
constexpr const wchar_t* kWordGet = L"get";
// Each word becomes the first path segment of GetFileInfoString's request: kWordList with id "7"
// gives the tail "/getList/7".
constexpr const wchar_t* kWordList = L"getList";
constexpr const wchar_t* kWordTree = L"getTree";
constexpr const wchar_t* kWordChangeTime = L"getLatelyFileChangeTime";

// More ancestors than any real folder nesting: a walk up that goes further is going round a
// cycle in the server's answers.
constexpr int kMaxAncestors = 4096;

// The result is kept without a trailing slash so that rootPath + a path beginning with "/" joins
// with one slash: "/docs" + "/a" gives "/docs/a". An empty result leaves the caller's path as it
// is.
std::wstring NormaliseRootPath(const std::wstring& rootPath) {
    if (rootPath.empty() || rootPath == L"/") return std::wstring();
    std::wstring normalised = rootPath[0] == L'/' ? rootPath : L"/" + rootPath;
    if (normalised.back() == L'/') normalised.pop_back();
    return normalised;
}

const wchar_t* TrueOrFalse(bool value) { return value ? L"true" : L"false"; }

// The last n characters of `name` (all of it when shorter).
std::wstring Tail(const std::wstring& name, std::size_t n) {
    // Example: Tail("draft.txt", 4) is ".txt". An n larger than the size gives the whole name.
    return name.size() <= n ? name : name.substr(name.size() - n);
}

// True when renaming `oldName` to `newName` keeps the file's extension.
bool KeepsExtension(const std::wstring& newName, const std::wstring& oldName) {
    // An empty old name accepts any new name.
    if (oldName.empty()) return true;
    const auto dot = newName.rfind(L'.');
    // n counts the dot and what follows it. In "report.txt" the last dot is at 6 of 10 characters,
    // so n = 4 and ".txt" is compared. Without a dot n is one more than the new name's length, so
    // "readme" gives n = 7, and the tails match only when the old name is exactly "readme".
    const std::size_t n = dot == std::wstring::npos ? newName.size() + 1 : newName.size() - dot;
    return Tail(oldName, n) == Tail(newName, n);
}

// Splits on "/" and drops empty pieces, so "/a//b/" gives {"a", "b"} and both "" and "/" give
// none.
std::vector<std::wstring> PathComponents(const std::wstring& path) {
    std::vector<std::wstring> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find(L'/', start);
        const std::size_t end = slash == std::wstring::npos ? path.size() : slash;
        if (end > start) components.push_back(path.substr(start, end - start));
        // The last piece has no slash after it. This break also ends the loop after a trailing
        // slash, when start equals the size.
        if (slash == std::wstring::npos) break;
        start = slash + 1;
    }
    return components;
}

}  // namespace

// Delegates to the other constructor with its default root path and storage path.
VornelYunFileService::VornelYunFileService() : VornelYunFileService(CYunSettings::Current().storageServer) {}

// The root path is normalised once here, so every later look-up can prefix it as it is.
VornelYunFileService::VornelYunFileService(const std::wstring& server, const std::wstring& rootPath,
                                           const std::wstring& storagePath)
    : storagePath(storagePath), rootPath(NormaliseRootPath(rootPath)), server(server) {}

VornelYunFileService::VornelYunFileService(const VornelYunFileService& other) = default;

VornelYunFileService& VornelYunFileService::operator=(const VornelYunFileService& other) = default;

VornelYunFileService::~VornelYunFileService() = default;

std::wstring VornelYunFileService::GetServer() const { return server; }

std::wstring VornelYunFileService::GetStoragePath() const { return storagePath; }

std::int32_t VornelYunFileService::GetLastResponseCode() const { return lastResponseCode; }

std::wstring VornelYunFileService::GetRootPath() const { return rootPath; }

namespace vornelyun {

// The request building and outcome recording every operation of the file service shares.
struct CYunFileServiceCalls {
    // A request to server + "/" + storage path + tail.
    static CYunRequest NewRequest(const VornelYunFileService& service, const std::wstring& tail) {
        // The server and storage path are joined with one added slash, and the tail is appended as
        // it is, so each tail starts with "/", as in "/getByPath".
        return CYunRequest(service.server + L"/" + service.storagePath + tail);
    }

    // Adds the service's login after the request's own header lines.
    static void Authorise(const VornelYunFileService& service, CYunRequest& request,
                          CYunAuthorisation::Order order = CYunAuthorisation::Order::ComputerNameFirst) {
        // Token and computer name are read from the service at each call, so a request carries the
        // login current when it is built.
        CYunAuthorisation{service.GetToken(), service.GetComputerName_yun()}.Authorise(request, order);
    }

    // How a transport failure's text is kept: as it is, or behind the status that was current
    // before ("httpCode: <status> info: <text>", the capacity check's form).
    enum class FailureText { Plain, AfterStatus };

    // Runs `request`; records the transport failure (706 and the error text) or the status.
    // True when an answer came.
    static bool Run(VornelYunFileService& service, CYunRequest& request, CYunExchange& exchange,
                    FailureText text = FailureText::Plain) {
        // The exchange is overwritten even on failure, so the caller's exchange always holds this
        // request's result.
        exchange = request.Perform();
        if (exchange.TransportFailed()) {
            if (text == FailureText::AfterStatus) {
                // AfterStatus goes through SetErrorMsgString before the code is set to 706, so the
                // message carries the status of the previous exchange.
                service.SetErrorMsgString(platform::AnsiToWide(exchange.errorText));
            } else {
                service.lastErrorMsg = platform::AnsiToWide(exchange.errorText);
            }
            service.lastResponseCode = kResultTransportFailureCode;
            return false;
        }
        // Every status, 200 or not, becomes the last response code. The callers decide whether it
        // counts as a failure.
        service.lastResponseCode = static_cast<std::int32_t>(exchange.status);
        return true;
    }

    // Outcome of a completed exchange whose 200 answer must carry a body: 0, 703, or another
    // status with its message.
    static int BodyOutcome(VornelYunFileService& service, const CYunExchange& exchange) {
        // Run already stored this status in lastResponseCode, so returning that gives the status
        // itself, for example 404.
        if (exchange.status != kHttpOk) {
            service.SetErrorMsgString(exchange.BodyText());
            return service.lastResponseCode;
        }
        // An absent buffer means no body at all. A present but empty body still counts as success.
        return exchange.body.IsAbsent() ? kResultNoBody : kResultSuccess;
    }

    // A PUT or DELETE without body whose 200 answer must carry a body.
    static int Command(VornelYunFileService& service, CYunRequest& request, const char* method) {
        // The method is set after the caller has added all header lines and the login, and no body
        // is sent.
        request.UseCustomMethod(method);
        CYunExchange exchange;
        if (!Run(service, request, exchange)) return kResultTransportFailure;
        return BodyOutcome(service, exchange);
    }

    // PUT /<word>/<item id>/<target id> of a copy or move: 0 for status 200 (with or without
    // a body), 1, or another status with its message.
    static int Relocate(VornelYunFileService& service, const wchar_t* word, const std::wstring& itemId,
                        const std::wstring& targetFolderId, bool force, CYunExchange& exchange) {
        // Both ids are escaped as path segments, so a "/" inside an id becomes "%2F" and the id
        // stays one segment.
        CYunRequest request =
            NewRequest(service, L"/" + std::wstring(word) + L"/" + CYunEscape::EscapePathSegment(itemId) +
                                    L"/" + CYunEscape::EscapePathSegment(targetFolderId));
        request.AddHeader(kHeaderForce, TrueOrFalse(force));
        Authorise(service, request);
        request.UseCustomMethod("PUT");
        if (!Run(service, request, exchange)) return kResultTransportFailure;
        // Unlike BodyOutcome, a 200 answer without a body is success here. CopyFileItem adds its
        // own body check; MoveFileItem does not.
        if (exchange.status != kHttpOk) {
            service.SetErrorMsgString(exchange.BodyText());
            return service.lastResponseCode;
        }
        return kResultSuccess;
    }

    // Only the message changes. lastResponseCode keeps what Run last recorded: the 200 of this
    // exchange or, for a cached tree answer, the code from before.
    static int BadJson(VornelYunFileService& service) {
        service.lastErrorMsg = kBadJsonMessage;
        return kResultBadJson;
    }
};

}  // namespace vornelyun

namespace {
using Calls = CYunFileServiceCalls;
}  // namespace

int VornelYunFileService::GetFileInfoString(const std::wstring& word, const std::wstring& id,
                                            std::string& body) {
    CYunRequest request = Calls::NewRequest(*this, L"/" + word + L"/" + CYunEscape::EscapePathSegment(id));
    Calls::Authorise(*this, request);
    request.UseGet();
    CYunExchange exchange;
    if (!Calls::Run(*this, request, exchange)) return kResultTransportFailure;
    const int result = Calls::BodyOutcome(*this, exchange);
    // The body receives the raw bytes only on success; on any other result it is left as it was.
    if (result == kResultSuccess) body = exchange.body.Bytes();
    return result;
}

int VornelYunFileService::GetFileInfo(const std::wstring& id, FileNodeInfo& node) {
    std::string body;
    const int result = GetFileInfoString(kWordGet, id, body);
    if (result != kResultSuccess) return result;
    Json::Value root;
    // Parsing goes into a copy of node, so a failed parse leaves node unchanged and fields Fill
    // does not set, the path among them, keep the caller's values.
    FileNodeInfo read = node;
    if (!CYunJson::Parse(platform::Utf8ToWide(body), root) || !CYunFileNodeReader::Fill(root, read))
        return Calls::BadJson(*this);
    node = std::move(read);
    return kResultSuccess;
}

int VornelYunFileService::GetFileInfoList(const std::wstring& folderId, std::vector<FileNodeInfo>& nodes) {
    std::string body;
    const int result = GetFileInfoString(kWordList, folderId, body);
    if (result != kResultSuccess) return result;
    Json::Value root;
    if (!CYunJson::Parse(platform::Utf8ToWide(body), root) ||
        !CYunFileNodeReader::AppendChildren(root, nodes))
        return Calls::BadJson(*this);
    return kResultSuccess;
}

int VornelYunFileService::GetFileInfoTree(const std::wstring& folderId, TreeInfo** tree,
                                          bool useCachedAnswer) {
    std::string body;
    // The cache is consulted only when asked. A miss, or no request, clears the whole cache before
    // the exchange, so a failed exchange leaves nothing cached.
    if (!useCachedAnswer || !CYunTreeCache::Find(folderId, body)) {
        CYunTreeCache::Clear();
        const int result = GetFileInfoString(kWordTree, folderId, body);
        if (result != kResultSuccess) return result;
        // Only a success result is kept, which means status 200 with a body.
        CYunTreeCache::Keep(folderId, body);
    }
    Json::Value root;
    if (!CYunJson::Parse(platform::Utf8ToWide(body), root)) return Calls::BadJson(*this);
    TreeInfo* built = CYunFileNodeReader::BuildTree(root);
    // A null tree counts as a bad answer, the same as unparsable text.
    if (!built) return Calls::BadJson(*this);
    if (tree) {
        *tree = built;
    } else {
        // With no place to hand the tree to, it is freed at once, and the call still reports
        // whether the answer built a tree.
        ReleaseTreeInfo(built);
    }
    return kResultSuccess;
}

int VornelYunFileService::GetFileInfoByPath(const std::wstring& path, FileNodeInfo& node) {
    // This check runs before any exchange, so the last response code and message keep their
    // previous values.
    if (path.empty() || path[0] != L'/') return kResultNotAbsolutePath;
    const std::wstring fullPath = rootPath + path;
    // With an empty root path, "/" goes to GetFileInfo of the root id instead of getByPath. With
    // root path "/docs", "/" becomes "/docs/" and takes the getByPath route.
    if (fullPath == L"/") return GetFileInfo(kRootFolderId, node);

    CYunRequest request = Calls::NewRequest(*this, L"/getByPath");
    request.AddHeader(kHeaderPath, CYunEscape::EscapeStr(fullPath));
    // This exchange sends the token line before the computer name; it is the only operation here
    // that uses TokenFirst.
    Calls::Authorise(*this, request, CYunAuthorisation::Order::TokenFirst);
    request.UseGet();
    CYunExchange exchange;
    if (!Calls::Run(*this, request, exchange)) return kResultTransportFailure;
    const int result = Calls::BodyOutcome(*this, exchange);
    if (result != kResultSuccess) return result;
    Json::Value root;
    FileNodeInfo read = node;
    if (!CYunJson::Parse(exchange.BodyText(), root) || !CYunFileNodeReader::Fill(root, read))
        return Calls::BadJson(*this);
    // The path as given, not fullPath, so callers see paths relative to the root path.
    read.path = path;
    node = std::move(read);
    return kResultSuccess;
}

int VornelYunFileService::MakeDir(const std::wstring& parentId, const std::wstring& name,
                                  std::uint32_t attributes, bool force) {
    CYunRequest request = Calls::NewRequest(*this, L"/create/" + CYunEscape::EscapePathSegment(parentId));
    request.AddHeader(kHeaderType, kTypeFolder);
    request.AddHeader(kHeaderName, CYunEscape::EscapeStr(name));
    request.AddHeader(kHeaderIsLock, (attributes & FileNodeInfo::Locked) ? L"p" : L"n");
    request.AddHeader(kHeaderForce, TrueOrFalse(force));
    Calls::Authorise(*this, request);
    request.UseCustomMethod("PUT");
    CYunExchange exchange;
    if (!Calls::Run(*this, request, exchange)) return kResultTransportFailure;
    // Any status other than 200 gets the fixed folder message instead of the body's text, and the
    // status itself is returned.
    if (exchange.status != kHttpOk) {
        SetErrorMsgString(kMakeDirFailedMessage);
        return lastResponseCode;
    }
    if (exchange.body.IsAbsent()) {
        SetErrorMsgString(kMakeDirNoAnswerMessage);
        return kResultNoBody;
    }
    return kResultSuccess;
}

int VornelYunFileService::DeleteFileItem(const std::wstring& id, const std::wstring& itemType, bool force) {
    CYunRequest request = Calls::NewRequest(*this, L"/delete/" + CYunEscape::EscapePathSegment(id));
    request.AddHeader(kHeaderType, itemType);
    // With itemType "file" the header is "false" whatever force is.
    request.AddHeader(kHeaderForce, TrueOrFalse(itemType != kTypeFile && force));
    Calls::Authorise(*this, request);
    return Calls::Command(*this, request, "DELETE");
}

int VornelYunFileService::RenameFileItem(const std::wstring& id, const std::wstring& itemType,
                                         const std::wstring& newName, const std::wstring& oldName) {
    // This check runs before any exchange, and only for files. Other item types are renamed with
    // any name.
    if (itemType == kTypeFile && !KeepsExtension(newName, oldName)) return kResultExtensionChanged;
    CYunRequest request = Calls::NewRequest(*this, L"/rename/" + CYunEscape::EscapePathSegment(id));
    request.AddHeader(kHeaderType, itemType);
    request.AddHeader(kHeaderName, CYunEscape::EscapeStr(newName));
    Calls::Authorise(*this, request);
    return Calls::Command(*this, request, "PUT");
}

int VornelYunFileService::CopyFileItem(const std::wstring& itemId, const std::wstring& targetFolderId,
                                       bool itemIsFolder, std::uint64_t size, bool force) {
    // The capacity check is skipped for folders and for size 0. When it fails, the last response
    // code is returned, so a transport failure reports 706 and not the check's own 1.
    if (!itemIsFolder && size != 0 && CanServerAffordTheSizeOfFile(kTypeFile, size) != kResultSuccess)
        return GetLastResponseCode();
    CYunExchange exchange;
    const int result = Calls::Relocate(*this, L"copy", itemId, targetFolderId, force, exchange);
    if (result != kResultSuccess) return result;
    // Relocate already accepted status 200 without a body; only copying insists on one.
    if (exchange.body.IsAbsent()) {
        SetErrorMsgString(kCopyNoAnswerMessage);
        return kResultNoBody;
    }
    return kResultSuccess;
}

int VornelYunFileService::MoveFileItem(const std::wstring& itemId, const std::wstring& targetFolderId,
                                       bool force) {
    CYunExchange exchange;
    return Calls::Relocate(*this, L"move", itemId, targetFolderId, force, exchange);
}

int VornelYunFileService::GetLastYunServerFileChangeTimeByItemID(const std::wstring& id,
                                                                 std::wstring& changeTime) {
    std::string body;
    const int result = GetFileInfoString(kWordChangeTime, id, body);
    if (result != kResultSuccess) return result;
    // The body is read as UTF-8 text and returned unparsed.
    changeTime = platform::Utf8ToWide(body);
    return kResultSuccess;
}

int VornelYunFileService::CanServerAffordTheSizeOfFile(const std::wstring& itemType, std::uint64_t size) {
    CYunRequest request = Calls::NewRequest(*this, L"/checkEnoughCapacity");
    request.AddHeader(kHeaderType, itemType);
    request.AddHeader(kHeaderSize, std::to_wstring(size));
    Calls::Authorise(*this, request);
    request.UseGet();
    CYunExchange exchange;
    // AfterStatus makes a transport failure's message carry the status recorded before this call.
    if (!Calls::Run(*this, request, exchange, Calls::FailureText::AfterStatus))
        return kResultTransportFailure;
    if (exchange.status == kHttpOk) return kResultSuccess;
    const YunResultMsg refusal(exchange.BodyText());
    // SetErrorMsgString runs while lastResponseCode still holds the refusal's status, so the
    // message shows that status. Only after that is the code replaced by kResultNoCapacity.
    SetErrorMsgString(refusal.context);
    lastResponseCode = kResultNoCapacity;
    return kResultNoCapacity;
}

int VornelYunFileService::EnsureYunDirExist(const std::wstring& path, std::wstring& id, bool* created,
                                            FileNodeInfo::FileAttribute attribute) {
    FileNodeInfo found;
    // The whole path is tried first. The level-by-level walk starts only when that look-up fails
    // or gives an empty id.
    int result = GetFileInfoByPath(path, found);
    if (created) *created = found.id.empty();
    if (result == kResultSuccess && !found.id.empty()) {
        id = found.id;
        if (created) *created = false;
        return kResultSuccess;
    }
    if (created) *created = true;

    FileNodeInfo root;
    // The walk starts from the id of "/" under the root path.
    result = GetFileInfoByPath(L"/", root);
    if (result != kResultSuccess) return result;
    std::wstring parentId = root.id;

    const std::vector<std::wstring> components = PathComponents(path);
    std::wstring walked;
    for (std::size_t k = 0; k < components.size(); ++k) {
        walked += L"/" + components[k];
        FileNodeInfo level;
        result = GetFileInfoByPath(walked, level);
        // A 500 on any level stops the walk at once, without trying to create that level.
        if (result == kHttpServerError) return kHttpServerError;
        if (result != kResultSuccess || level.id.empty()) {
            const bool last = k + 1 == components.size();
            // Only the last component gets the caller's attribute; intermediate levels are made
            // with Normal. MakeDir's result matters only when the second look-up finds nothing.
            const int made = MakeDir(parentId, components[k], last ? attribute : FileNodeInfo::Normal, false);
            // level is cleared because GetFileInfoByPath starts from the node passed in, so the id
            // check below cannot see a value left from the first look-up.
            level = FileNodeInfo();
            result = GetFileInfoByPath(walked, level);
            // A level that can be neither found nor created: the levels below it cannot be made.
            if (result != kResultSuccess) return result;
            // When the look-up succeeds but finds no id, a failed MakeDir's result is returned;
            // otherwise the result is 700.
            if (level.id.empty()) return made != kResultSuccess ? made : kResultBadJson;
        }
        // Example: for "/a/b" with "a" present and "b" missing, "/a" gives a's id, then "b" is
        // made under it and looked up again, and the id of "/a/b" is returned.
        parentId = level.id;
    }
    id = parentId;
    return kResultSuccess;
}

int VornelYunFileService::GetFileInfoPathFromId(const std::wstring& id, std::wstring& path) {
    FileNodeInfo node;
    int result = GetFileInfo(id, node);
    if (result != kResultSuccess) return result;
    // An item with an empty parent id is reported as "/", and its own name is left out.
    if (node.parentId.empty()) {
        path = L"/";
        return kResultSuccess;
    }
    std::vector<std::wstring> names{node.name};
    std::wstring parentId = node.parentId;
    // An ancestor without a parent is a top level too.
    for (int depth = 0; parentId != kRootFolderId && !parentId.empty(); ++depth) {
        // A walk that reaches 4096 ancestors is taken as a cycle and reported as 700.
        if (depth == kMaxAncestors) return kResultBadJson;
        FileNodeInfo ancestor;
        result = GetFileInfo(parentId, ancestor);
        if (result != kResultSuccess) return result;
        names.push_back(ancestor.name);
        parentId = ancestor.parentId;
    }
    std::wstring built;
    // Names were collected from the item upwards, so reversing them gives the path. Item "c" under
    // "b" under "a" under the root gives "/a/b/c".
    for (auto it = names.rbegin(); it != names.rend(); ++it) built += L"/" + *it;
    // path is written only here, so every failure above leaves it unchanged.
    path = built;
    return kResultSuccess;
}
