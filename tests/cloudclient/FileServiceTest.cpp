// The file service against the scripted double: the exact request of every operation, the
// outcome recording, the reading of item descriptions, and the composite operations.
#include <functional>
#include <string>
#include <vector>

#include "FileServiceFixture.h"
#include "VornelYunInterface.h"
#include "platform/TextCodec.h"

namespace {

// Every target checked below starts with this prefix followed by the operation's own segments, for
// example "/get/id1" or "/copy/i7/t8".
const std::string kBase = "/openapi/storage/storageService";

// Builds a minimal item description with isLock "n", so a parsed node gets attributes 0 and no
// length. Item("A", "a", "-1") gives
// {"id":"A","name":"a","parentId":"-1","fileType":"folder","isLock":"n"}. The arguments are pasted
// in unescaped, so callers pass only plain names.
std::string Item(const std::string& id, const std::string& name, const std::string& parentId,
                 const std::string& type = "folder") {
    return "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"parentId\":\"" + parentId +
           "\",\"fileType\":\"" + type + "\",\"isLock\":\"n\"}";
}

}  // namespace

class FileServiceTest : public FileServiceFixture {
protected:
    // The body is sent as given and need not be JSON: a refusal such as Json("missing", 404)
    // carries plain text, which the service puts into its error message.
    static ScriptedHttpServer::Response Json(const std::string& body, int status = 200) {
        return Answer(status, body);
    }
    // An answer with no body at all. In the cases below it gives 703 for most operations, 0 for a
    // move, and a passed check for the capacity check.
    static ScriptedHttpServer::Response NoBody(int status = 200) { return Answer(status, std::nullopt); }
};

// Each call must send exactly one request, and its service headers must match the expected list
// item by item, so both the header order and the percent-encoding are checked.
TEST_F(FileServiceTest, EveryOperationSendsItsMethodTargetAndHeadersInOrder) {
    const std::string cn = "x-openapi-computername: pc";
    const std::string bearer = "Authorization: Bearer tok";
    struct Case {
        const char* name;
        std::function<void(VornelYunFileService&)> call;
        std::string method;
        std::string target;
        std::vector<std::string> headers;
    };
    // Shared outputs for the calls. The tree pointer is freed once after the loop rather than
    // inside any one case.
    FileNodeInfo node;
    std::vector<FileNodeInfo> nodes;
    TreeInfo* tree = nullptr;
    std::wstring text;
    // The header order differs by operation: the path lookup puts the bearer before the computer
    // name, and the capacity check sends its size unsplit (5000000000 is past 32 bits). A Locked
    // MakeDir sends islock "p". A file delete sends force "false" even when true is passed. A copy
    // of a folder makes no capacity check, so it is still one request. Names are UTF-8
    // percent-encoded, with "." escaped as %2E.
    const Case cases[] = {
        {"GetFileInfo",
         [&](auto& s) { s.GetFileInfo(L"id1", node); },
         "GET",
         kBase + "/get/id1",
         {cn, bearer}},
        {"GetFileInfoList",
         [&](auto& s) { s.GetFileInfoList(L"-1", nodes); },
         "GET",
         kBase + "/getList/-1",
         {cn, bearer}},
        {"GetFileInfoTree",
         [&](auto& s) { s.GetFileInfoTree(L"f2", &tree, false); },
         "GET",
         kBase + "/getTree/f2",
         {cn, bearer}},
        {"GetLastYunServerFileChangeTimeByItemID",
         [&](auto& s) { s.GetLastYunServerFileChangeTimeByItemID(L"i3", text); },
         "GET",
         kBase + "/getLatelyFileChangeTime/i3",
         {cn, bearer}},
        {"GetFileInfoByPath",
         [&](auto& s) { s.GetFileInfoByPath(L"/a b/c.txt", node); },
         "GET",
         kBase + "/getByPath",
         {"x-openapi-path: %2Fa%20b%2Fc%2Etxt", bearer, cn}},
        {"CanServerAffordTheSizeOfFile",
         [&](auto& s) { s.CanServerAffordTheSizeOfFile(L"file", 5000000000ull); },
         "GET",
         kBase + "/checkEnoughCapacity",
         {"x-openapi-type: file", "x-openapi-size: 5000000000", cn, bearer}},
        {"MakeDir",
         [&](auto& s) { s.MakeDir(L"p4", L"\u65b0 a", FileNodeInfo::Locked, true); },
         "PUT",
         kBase + "/create/p4",
         {"x-openapi-type: folder", "x-openapi-name: %E6%96%B0%20a", "x-openapi-islock: p",
          "x-openapi-force: true", cn, bearer}},
        {"MakeDir unlocked",
         [&](auto& s) { s.MakeDir(L"p4", L"b", FileNodeInfo::Normal, false); },
         "PUT",
         kBase + "/create/p4",
         {"x-openapi-type: folder", "x-openapi-name: b", "x-openapi-islock: n", "x-openapi-force: false", cn,
          bearer}},
        {"DeleteFileItem",
         [&](auto& s) { s.DeleteFileItem(L"i5", L"folder", true); },
         "DELETE",
         kBase + "/delete/i5",
         {"x-openapi-type: folder", "x-openapi-force: true", cn, bearer}},
        {"DeleteFileItem of a file is never forced",
         [&](auto& s) { s.DeleteFileItem(L"i5", L"file", true); },
         "DELETE",
         kBase + "/delete/i5",
         {"x-openapi-type: file", "x-openapi-force: false", cn, bearer}},
        {"RenameFileItem",
         [&](auto& s) { s.RenameFileItem(L"i6", L"file", L"b.txt", L"a.txt"); },
         "PUT",
         kBase + "/rename/i6",
         {"x-openapi-type: file", "x-openapi-name: b%2Etxt", cn, bearer}},
        {"CopyFileItem",
         [&](auto& s) { s.CopyFileItem(L"i7", L"t8", true, 0, false); },
         "PUT",
         kBase + "/copy/i7/t8",
         {"x-openapi-force: false", cn, bearer}},
        {"MoveFileItem",
         [&](auto& s) { s.MoveFileItem(L"i7", L"t8", true); },
         "PUT",
         kBase + "/move/i7/t8",
         {"x-openapi-force: true", cn, bearer}},
        // Ids are path segments: "/", "?" and "#" cannot change the target.
        {"ids are escaped as path segments",
         [&](auto& s) { s.GetFileInfo(L"../x?y#z", node); },
         "GET",
         kBase + "/get/..%2Fx%3Fy%23z",
         {cn, bearer}},
    };
    // Counting the requests before and after each call isolates that call's exchange from the
    // earlier ones in the same server.
    for (const Case& c : cases) {
        const std::size_t before = server.Requests().size();
        c.call(*service);
        const auto requests = server.Requests();
        // An ASSERT so that a call which sent nothing does not go on to compare the previous
        // case's request.
        ASSERT_EQ(requests.size(), before + 1) << c.name;
        const auto& r = requests.back();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        // DriveHeaderLines leaves out libcurl's own headers, so only the service's headers, in the
        // order sent, are compared.
        EXPECT_EQ(DriveHeaderLines(r), c.headers) << c.name;
        // None of the operations carries a request body; everything travels in the target and the
        // headers.
        EXPECT_TRUE(r.body.empty()) << c.name;
    }
    ReleaseTreeInfo(tree);
}

// Normalisation adds a missing leading slash, drops a trailing one and turns "/" into the empty
// string. For example, "a/b/" becomes "/a/b".
TEST_F(FileServiceTest, RootPathIsNormalisedAndPrefixesPathLookups) {
    struct Case {
        std::wstring given;
        std::wstring normalised;
    };
    for (const Case& c : {Case{L"/", L""}, Case{L"", L""}, Case{L"docs", L"/docs"}, Case{L"/docs/", L"/docs"},
                          Case{L"a/b/", L"/a/b"}})
        EXPECT_EQ(VornelYunFileService(server.BaseUrl(), c.given).GetRootPath(), c.normalised);

    // With a non-empty root path, even a lookup of "/" goes to getByPath with the root prepended,
    // here "/base/" escaped as "%2Fbase%2F". This is unlike the by-id root case in the next test.
    VornelYunFileService based(server.BaseUrl(), L"/base");
    os->InitYunService(based);
    FileNodeInfo node;
    // No answer is scripted; only the outgoing request is examined.
    based.GetFileInfoByPath(L"/", node);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, kBase + "/getByPath");
    EXPECT_EQ(requests[0].Header("x-openapi-path"), "%2Fbase%2F");
}

// With no root path, "/" is looked up as item "-1" through /get/-1. A path without a leading slash
// (including the empty string) returns 705 before any exchange.
TEST_F(FileServiceTest, RootOfTheDriveIsAskedByItsIdAndRelativePathsAreRefused) {
    server.Answer(Json("{\"id\":\"-1\",\"name\":\"\",\"fileType\":\"folder\",\"isLock\":\"n\"}"));
    FileNodeInfo node;
    node.path = L"kept";
    EXPECT_EQ(service->GetFileInfoByPath(L"/", node), 0);
    EXPECT_EQ(node.id, L"-1");
    EXPECT_EQ(node.path, L"kept");  // the root case leaves the path alone
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, kBase + "/get/-1");

    // The recorded code and message are seeded, so the checks below show that a 705 refusal
    // neither sends a request nor changes them.
    service->SetReponseRetCode(404);
    service->SetErrorMsgString(L"earlier");
    EXPECT_EQ(service->GetFileInfoByPath(L"docs", node), 705);
    EXPECT_EQ(service->GetFileInfoByPath(L"", node), 705);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(service->GetLastResponseCode(), 404);
    // The error message is built as "httpCode: <last code> info: <text>". Here it still reflects
    // the seeded 404 and "earlier".
    EXPECT_EQ(service->GetLastErrorMsg(), L"httpCode: 404 info: earlier");
}

// The root "base/" normalises to "/base", so "/docs" is sent as "%2Fbase%2Fdocs". The node's path
// is set to the path as the caller gave it, not the prefixed one.
TEST_F(FileServiceTest, PathLookupSetsThePathAsGivenAndPassesStatus300Through) {
    server.Answer(Json(Item("d1", "docs", "-1")));
    server.Answer(Json("no such path", 300));
    VornelYunFileService based(server.BaseUrl(), L"base/");
    os->InitYunService(based);
    FileNodeInfo node;
    EXPECT_EQ(based.GetFileInfoByPath(L"/docs", node), 0);
    EXPECT_EQ(node.path, L"/docs");
    EXPECT_EQ(node.id, L"d1");
    EXPECT_EQ(server.Requests()[0].Header("x-openapi-path"), "%2Fbase%2Fdocs");
    // A 300 answer is passed back as both result and recorded code, and the body becomes the
    // message's info text.
    EXPECT_EQ(based.GetFileInfoByPath(L"/missing", node), 300);
    EXPECT_EQ(based.GetLastResponseCode(), 300);
    EXPECT_EQ(based.GetLastErrorMsg(), L"httpCode: 300 info: no such path");
    // The failed lookup leaves the node exactly as the previous successful lookup wrote it.
    EXPECT_EQ(node.id, L"d1");
}

// The name arrives as UTF-8 and is stored as wide text. The length of 3000000000 needs more than
// 32 bits.
TEST_F(FileServiceTest, ItemDescriptionFillsEveryMember) {
    server.Answer(
        Json("{\"id\":\"f9\",\"name\":\"\xe6\x8a\xa5\xe5\x91\x8a.pdf\",\"md5\":"
             "\"0cc175b9c0f1b6a831c399e269772661\","
             "\"url\":\"http://h/d/x\",\"fileType\":\"file\",\"parentId\":\"d1\",\"length\":3000000000,"
             "\"updateTime\":1500000000123,\"isLock\":\"n\"}"));
    FileNodeInfo node;
    ASSERT_EQ(service->GetFileInfo(L"f9", node), 0);
    EXPECT_EQ(node.id, L"f9");
    EXPECT_EQ(node.name, L"\u62a5\u544a.pdf");
    EXPECT_EQ(node.md5, L"0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(node.url, L"http://h/d/x");
    EXPECT_EQ(node.fileType, L"file");
    EXPECT_EQ(node.parentId, L"d1");
    EXPECT_EQ(node.length, 3000000000u);
    // The updateTime in milliseconds since 1970 becomes 100 ns units since 1601: (1500000000 +
    // 11644473600) s × 10^7 = 131444736000000000. The 123 ms would have added 1230000.
    EXPECT_EQ(node.updateTime, 131444736000000000u);  // the 123 ms are dropped
    EXPECT_EQ(node.attributes, 0u);
    EXPECT_EQ(node.path, L"");
    EXPECT_EQ(service->GetLastResponseCode(), 200);
}

// Only the exact string "n" clears the lock bit. A missing field, "p", an upper-case "N" and a
// JSON null all give attributes 1.
TEST_F(FileServiceTest, LockBitIsSetUnlessTheServerSaysN) {
    struct Case {
        const char* json;
        std::uint32_t attributes;
    };
    const Case cases[] = {
        {"{\"id\":\"a\"}", 1},
        {"{\"id\":\"a\",\"isLock\":\"n\"}", 0},
        {"{\"id\":\"a\",\"isLock\":\"p\"}", 1},
        {"{\"id\":\"a\",\"isLock\":\"N\"}", 1},
        {"{\"id\":\"a\",\"isLock\":null}", 1},
    };
    for (const Case& c : cases) {
        server.Answer(Json(c.json));
        FileNodeInfo node;
        ASSERT_EQ(service->GetFileInfo(L"a", node), 0) << c.json;
        EXPECT_EQ(node.attributes, c.attributes) << c.json;
    }
}

// Each body is either not an object or has a member of the wrong type: id as a number, length as a
// string or negative, a fractional updateTime, a boolean isLock, an object name. Every one gives
// 700 with a fixed message. The recorded code stays at the HTTP 200, and since the node is left
// untouched, the fields are written only after the whole answer has parsed.
TEST_F(FileServiceTest, AnswersThatAreNotTheExpectedJsonGive700AndLeaveTheNode) {
    for (const char* body : {"not json", "[1,2]", "{\"id\":5}", "{\"length\":\"12\"}", "{\"length\":-1}",
                             "{\"updateTime\":1.5}", "{\"isLock\":true}", "{\"name\":{}}"}) {
        server.Answer(Json(body));
        FileNodeInfo node;
        node.name = L"untouched";
        EXPECT_EQ(service->GetFileInfo(L"a", node), 700) << body;
        EXPECT_EQ(node.name, L"untouched") << body;
        EXPECT_EQ(service->GetLastErrorMsg(), L"json \u89e3\u6790\u9519\u8bef") << body;
        EXPECT_EQ(service->GetLastResponseCode(), 200) << body;
    }
}

// Each call is answered by exactly one scripted answer. A refusal returns its HTTP status as both
// result and code. A missing body is 703 for every operation except a move, which takes it as
// success.
TEST_F(FileServiceTest, OutcomesOfTheOperations) {
    struct Case {
        const char* name;
        ScriptedHttpServer::Response answer;
        std::function<int(VornelYunFileService&)> call;
        int result;
        int code;
        std::wstring message;  // empty: not checked
    };
    FileNodeInfo node;
    std::wstring text;
    const auto get = [&](VornelYunFileService& s) { return s.GetFileInfo(L"a", node); };
    const auto makeDir = [&](VornelYunFileService& s) { return s.MakeDir(L"-1", L"n", 0, false); };
    // The folder flag with size 0 means the copy makes no capacity check, keeping it to one
    // exchange per case.
    const auto copyFolder = [&](VornelYunFileService& s) {
        return s.CopyFileItem(L"a", L"b", true, 0, false);
    };
    const auto move = [&](VornelYunFileService& s) { return s.MoveFileItem(L"a", L"b", false); };
    const auto remove = [&](VornelYunFileService& s) { return s.DeleteFileItem(L"a", L"file", false); };
    const auto rename = [&](VornelYunFileService& s) {
        return s.RenameFileItem(L"a", L"folder", L"x", L"y");
    };
    const auto changeTime = [&](VornelYunFileService& s) {
        return s.GetLastYunServerFileChangeTimeByItemID(L"a", text);
    };
    // MakeDir's failures append fixed texts after the body. A copy without a body uses a fixed
    // text of its own. The other refusals use the body alone.
    const Case cases[] = {
        {"lookup without body", NoBody(), get, 703, 200, L""},
        {"lookup refused", Json("missing", 404), get, 404, 404, L"httpCode: 404 info: missing"},
        {"MakeDir", Json("{}"), makeDir, 0, 200, L""},
        {"MakeDir without body", NoBody(), makeDir, 703, 200,
         L"httpCode: 200 info: "
         L"\u521b\u5efa\u6587\u4ef6\u5939\u5931\u8d25\uff0c\u5e76\u4e14\u6ca1\u6709\u62ff\u5230"
         L"\u670d\u52a1\u5668\u7ed9\u51fa\u7684\u4efb\u4f55\u4fe1\u606f\u3002!"},
        {"MakeDir refused", Json("exists", 409), makeDir, 409, 409,
         L"httpCode: 409 info: \u521b\u5efa\u6587\u4ef6\u5939\u5931\u8d25!"},
        {"copy", Json("{}"), copyFolder, 0, 200, L""},
        {"copy without body", NoBody(), copyFolder, 703, 200,
         L"httpCode: 200 info: \u6ca1\u6709\u62ff\u5230\u9519\u8bef\u4fe1\u606f"},
        {"copy refused", Json("no", 403), copyFolder, 403, 403, L"httpCode: 403 info: no"},
        {"move without body", NoBody(), move, 0, 200, L""},
        {"move refused", Json("locked", 423), move, 423, 423, L"httpCode: 423 info: locked"},
        {"delete", Json("{}"), remove, 0, 200, L""},
        {"delete without body", NoBody(), remove, 703, 200, L""},
        {"rename refused", Json("taken", 409), rename, 409, 409, L"httpCode: 409 info: taken"},
        {"rename without body", NoBody(), rename, 703, 200, L""},
        {"change time", Json("1700000000000"), changeTime, 0, 200, L""},
        {"change time without body", NoBody(), changeTime, 703, 200, L""},
    };
    // The cases share one service, so each case's recorded code and message are whatever its own
    // single exchange left behind.
    for (const Case& c : cases) {
        server.Answer(c.answer);
        EXPECT_EQ(c.call(*service), c.result) << c.name;
        EXPECT_EQ(service->GetLastResponseCode(), c.code) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(service->GetLastErrorMsg(), c.message) << c.name;
        }
    }
    // The body of the change-time answer is copied verbatim. The following no-body case returned
    // 703 without clearing it.
    EXPECT_EQ(text, L"1700000000000");
}

// The port has nothing listening, so the exchange fails at the transport: result 1, recorded code
// 706, and the transport's own error text with no "httpCode:" prefix.
TEST_F(FileServiceTest, TransportFailureGives1And706WithTheClientsErrorText) {
    VornelYunFileService unreachable(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    os->InitYunService(unreachable);
    FileNodeInfo node;
    EXPECT_EQ(unreachable.GetFileInfo(L"a", node), 1);
    EXPECT_EQ(unreachable.GetLastResponseCode(), 706);
    const std::wstring text = unreachable.GetLastErrorMsg();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.rfind(L"httpCode:", 0), 0u) << "no prefix for file service operations";

    // The capacity check puts the prefix with the code that was current before.
    unreachable.SetReponseRetCode(200);
    // The capacity check does prefix its message, using the code recorded before the call (200
    // here), and only then records 706.
    EXPECT_EQ(unreachable.CanServerAffordTheSizeOfFile(L"file", 1), 1);
    EXPECT_EQ(unreachable.GetLastResponseCode(), 706);
    EXPECT_EQ(unreachable.GetLastErrorMsg().rfind(L"httpCode: 200 info: ", 0), 0u);
}

// The refusal comes back as 902 in both result and code, whatever the HTTP status. The message
// combines the real HTTP status 403 with the envelope's context text.
TEST_F(FileServiceTest, RefusedCapacityCheckIs902WithTheEnvelopesText) {
    server.Answer(
        Json("{\"result\":false,\"httpStatus\":902,\"context\":"
             "\"\xe7\xa9\xba\xe9\x97\xb4\xe4\xb8\x8d\xe8\xb6\xb3\"}",
             403));
    server.Answer(NoBody());
    EXPECT_EQ(service->CanServerAffordTheSizeOfFile(L"file", 100), 902);
    EXPECT_EQ(service->GetLastResponseCode(), 902);
    EXPECT_EQ(service->GetLastErrorMsg(), L"httpCode: 403 info: \u7a7a\u95f4\u4e0d\u8db3");
    // For the capacity check, a 200 answer without a body counts as enough room.
    EXPECT_EQ(service->CanServerAffordTheSizeOfFile(L"file", 100), 0);  // 200 without body
    EXPECT_EQ(service->GetLastResponseCode(), 200);
}

// The third argument marks a folder. Only a file with a size above zero is checked first.
TEST_F(FileServiceTest, CopyChecksTheCapacityForFilesWithASizeOnly) {
    // A file of size 0 and a folder: no check.
    EXPECT_EQ(service->CopyFileItem(L"a", L"b", false, 0, false), 0);
    EXPECT_EQ(service->CopyFileItem(L"a", L"b", true, 500, false), 0);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].target, kBase + "/copy/a/b");
    EXPECT_EQ(server.Requests()[1].target, kBase + "/copy/a/b");

    // A file with a size: the check first; refused, no copy.
    server.Answer(Json("{\"context\":\"full\"}", 403));
    // Even an envelope without httpStatus makes a refused check 902, and no copy request follows:
    // three requests in all.
    EXPECT_EQ(service->CopyFileItem(L"a", L"b", false, 500, true), 902);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].target, kBase + "/checkEnoughCapacity");
    EXPECT_EQ(requests[2].Header("x-openapi-size"), "500");

    // Two answers are scripted because the passed check and the copy each take one exchange. The
    // copy then carries force "true".
    server.Answer(NoBody());
    server.Answer(Json("{}"));
    EXPECT_EQ(service->CopyFileItem(L"a", L"b", false, 500, true), 0);
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].target, kBase + "/copy/a/b");
    EXPECT_EQ(requests[4].Header("x-openapi-force"), "true");
}

// Only the last extension is compared, and case-sensitively: "b.TXT" from "a.txt" is refused,
// while "x.tar.gz" from "y.gz" is allowed. Adding an extension ("t" to "b.txt") or dropping one
// ("readme.txt" to "readme") is refused. An empty old name skips the check, and folders are never
// checked.
TEST_F(FileServiceTest, RenameThatChangesAFilesExtensionIsRefusedWithoutExchange) {
    struct Case {
        std::wstring type, newName, oldName;
        int result;
    };
    const Case cases[] = {
        {L"file", L"b.txt", L"a.doc", 704},       {L"file", L"b.txt", L"a.txt", 0},
        {L"file", L"b.TXT", L"a.txt", 704},       {L"file", L"b.txt", L"", 0},
        {L"file", L"readme", L"readme.txt", 704}, {L"file", L"x.tar.gz", L"y.gz", 0},
        {L"folder", L"b.txt", L"a.doc", 0},       {L"file", L"b.txt", L"t", 704},
    };
    for (const Case& c : cases) {
        const std::size_t before = server.Requests().size();
        EXPECT_EQ(service->RenameFileItem(L"i", c.type, c.newName, c.oldName), c.result)
            << platform::WideToUtf8(c.newName + L" <- " + c.oldName);
        // A refused rename (704) must not reach the server; an allowed one makes exactly one
        // exchange.
        EXPECT_EQ(server.Requests().size(), before + (c.result == 0 ? 1 : 0));
    }
}

// The children are appended to whatever the vector already holds, so two listings of two children
// each leave four entries. Listed entries get no path.
TEST_F(FileServiceTest, ListingAppendsTheChildrenEveryTime) {
    const std::string listing = "{\"id\":\"-1\",\"childs\":[" + Item("a", "one", "-1") + "," +
                                Item("b", "two.txt", "-1", "file") + "]}";
    server.Answer(Json(listing));
    server.Answer(Json(listing));
    server.Answer(Json("{\"id\":\"-1\"}"));
    std::vector<FileNodeInfo> nodes;
    ASSERT_EQ(service->GetFileInfoList(L"-1", nodes), 0);
    ASSERT_EQ(service->GetFileInfoList(L"-1", nodes), 0);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].name, L"one");
    EXPECT_EQ(nodes[1].name, L"two.txt");
    EXPECT_EQ(nodes[1].fileType, L"file");
    EXPECT_EQ(nodes[3].id, L"b");
    EXPECT_EQ(nodes[3].path, L"");
    // An answer without "childs" succeeds and appends nothing.
    EXPECT_EQ(service->GetFileInfoList(L"-1", nodes), 0);  // no "childs": nothing appended
    EXPECT_EQ(nodes.size(), 4u);
}

// The vector starts with one element. One bad child, a non-array "childs", or a child with a
// numeric id gives 700 and appends none of the children, not even the valid ones before it.
TEST_F(FileServiceTest, ListingWithABadChildAppendsNothing) {
    for (const char* body :
         {"{\"childs\":[{\"id\":\"a\"},5]}", "{\"childs\":{}}", "{\"childs\":[{\"id\":7}]}"}) {
        server.Answer(Json(body));
        std::vector<FileNodeInfo> nodes(1);
        EXPECT_EQ(service->GetFileInfoList(L"-1", nodes), 700) << body;
        EXPECT_EQ(nodes.size(), 1u) << body;
    }
}

namespace {

// Root "r" named "top" holds folder "a" (which holds file "c.txt") and folder "b". The inner "a"
// has no parentId or isLock.
const std::string kTreeAnswer =
    "{\"id\":\"r\",\"name\":\"top\",\"childs\":[{\"id\":\"a\",\"name\":\"a\",\"childs\":[" +
    Item("c", "c.txt", "a", "file") + "]}," + Item("b", "b", "r") + "]}";

}  // namespace

// The root's name "top" is replaced by an empty name with path "\". Each child's path is its
// parent's path joined with its name by backslashes, giving "\a\c.txt" two levels down.
TEST_F(FileServiceTest, TreeHasBackslashPathsBelowAnUnnamedRoot) {
    server.Answer(Json(kTreeAnswer));
    TreeInfo* tree = nullptr;
    ASSERT_EQ(service->GetFileInfoTree(L"r", &tree, false), 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->node->id, L"r");
    EXPECT_EQ(tree->node->name, L"");
    EXPECT_EQ(tree->node->path, L"\\");
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_EQ(tree->children[0]->node->path, L"\\a");
    EXPECT_EQ(tree->children[1]->node->path, L"\\b");
    ASSERT_EQ(tree->children[0]->children.size(), 1u);
    EXPECT_EQ(tree->children[0]->children[0]->node->path, L"\\a\\c.txt");
    EXPECT_EQ(tree->children[0]->children[0]->node->fileType, L"file");
    EXPECT_TRUE(tree->children[1]->children.empty());
    ReleaseTreeInfo(tree);
}

// Regression: the cached tree answer was not keyed, so a call with the flag set for another
// folder returned the earlier folder's tree, and a failed answer's body was kept and later
// parsed as a tree.
TEST_F(FileServiceTest, TreeCacheServesOnlyTheSameFolderAndOnlySuccessfulAnswers) {
    server.Answer(Json(kTreeAnswer));
    server.Answer(Json("{\"id\":\"other\",\"name\":\"x\"}"));
    TreeInfo* tree = nullptr;
    ASSERT_EQ(service->GetFileInfoTree(L"r", &tree, false), 0);
    ReleaseTreeInfo(tree);
    tree = nullptr;
    // With the third argument true, a cached answer is used only when it belongs to the same
    // folder, so "other" still makes its own exchange.
    ASSERT_EQ(service->GetFileInfoTree(L"other", &tree, true), 0);  // another folder: its own exchange
    EXPECT_EQ(tree->node->id, L"other");
    ReleaseTreeInfo(tree);
    tree = nullptr;
    ASSERT_EQ(service->GetFileInfoTree(L"other", &tree, true), 0);  // the same folder: cached
    EXPECT_EQ(tree->node->id, L"other");
    ReleaseTreeInfo(tree);
    // Three calls, two exchanges: only the repeated "other" call came from the cache.
    EXPECT_EQ(server.Requests().size(), 2u);

    server.Answer(Json("server trouble", 500));
    server.Answer(Json(kTreeAnswer));
    tree = nullptr;
    // A failed answer returns its status and leaves the tree pointer null.
    EXPECT_EQ(service->GetFileInfoTree(L"r", &tree, false), 500);
    EXPECT_EQ(tree, nullptr);
    // The 500 body was not cached, so this call makes an exchange and receives the second scripted
    // answer, which is then cached under "r".
    ASSERT_EQ(service->GetFileInfoTree(L"r", &tree, true), 0);  // the failure was not kept
    EXPECT_EQ(tree->node->id, L"r");
    ReleaseTreeInfo(tree);
    EXPECT_EQ(server.Requests().size(), 4u);

    // A second service of the process shares the cache.
    VornelYunFileService second(server.BaseUrl());
    os->InitYunService(second);
    tree = nullptr;
    // No new request is made: a separate service instance is served from the answer cached by the
    // first service.
    ASSERT_EQ(second.GetFileInfoTree(L"r", &tree, true), 0);
    ReleaseTreeInfo(tree);
    EXPECT_EQ(server.Requests().size(), 4u);
}

// A non-object entry nested two levels down is enough to reject the whole tree with 700 and the
// fixed message.
TEST_F(FileServiceTest, TreeThatIsNotJsonIs700AndWritesNoTree) {
    server.Answer(Json("{\"id\":\"r\",\"childs\":[{\"id\":\"a\",\"childs\":[3]}]}"));
    TreeInfo* tree = nullptr;
    EXPECT_EQ(service->GetFileInfoTree(L"r", &tree, false), 700);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(service->GetLastErrorMsg(), L"json \u89e3\u6790\u9519\u8bef");
}

// The scripted sequence runs as follows. The full path is looked up and missing (300). The walk
// then starts at the root by id, finds "/a", and finds "/a/b" still missing. It creates "b" under
// A's id, then looks "/a/b" up again to get its id.
TEST_F(FileServiceTest, EnsureDirCreatesTheMissingLastLevel) {
    server.Answer(Json("no such path", 300));   // /a/b
    server.Answer(Json(Item("-1", "", "")));    // the root
    server.Answer(Json(Item("A", "a", "-1")));  // /a
    server.Answer(Json("no such path", 300));   // /a/b
    server.Answer(Json("{}"));                  // MakeDir
    server.Answer(Json(Item("B", "b", "A")));   // /a/b again
    std::wstring id;
    bool created = false;
    // Locked is sent as islock "p", and MakeDir is called without force.
    ASSERT_EQ(service->EnsureYunDirExist(L"/a/b", id, &created, FileNodeInfo::Locked), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(id, L"B");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    const std::vector<std::string> expected{kBase + "/getByPath", kBase + "/get/-1",   kBase + "/getByPath",
                                            kBase + "/getByPath", kBase + "/create/A", kBase + "/getByPath"};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(requests[i].target, expected[i]) << i;
    EXPECT_EQ(requests[0].Header("x-openapi-path"), "%2Fa%2Fb");
    EXPECT_EQ(requests[2].Header("x-openapi-path"), "%2Fa");
    EXPECT_EQ(requests[3].Header("x-openapi-path"), "%2Fa%2Fb");
    EXPECT_EQ(requests[4].Header("x-openapi-name"), "b");
    EXPECT_EQ(requests[4].Header("x-openapi-islock"), "p");
    EXPECT_EQ(requests[4].Header("x-openapi-force"), "false");
    EXPECT_EQ(requests[5].Header("x-openapi-path"), "%2Fa%2Fb");
}

// created starts as true to show that the call writes false. A null created pointer is accepted as
// well.
TEST_F(FileServiceTest, EnsureDirOfAnExistingFolderIsOneLookup) {
    server.Answer(Json(Item("B", "b", "A")));
    std::wstring id;
    bool created = true;
    ASSERT_EQ(service->EnsureYunDirExist(L"/a/b", id, &created, FileNodeInfo::Normal), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(id, L"B");
    EXPECT_EQ(server.Requests().size(), 1u);
    server.Answer(Json(Item("B", "b", "A")));
    EXPECT_EQ(service->EnsureYunDirExist(L"/a/b", id, nullptr, FileNodeInfo::Normal), 0);
}

// Regression: when the last level could be neither found nor created, the operation still
// answered 0, with an empty id.
TEST_F(FileServiceTest, EnsureDirReportsALevelThatCannotBeMade) {
    server.Answer(Json("no such path", 300));   // /a
    server.Answer(Json(Item("-1", "", "")));    // the root
    server.Answer(Json("no such path", 300));   // /a
    server.Answer(Json("quota", 403));          // MakeDir refused
    server.Answer(Json("still missing", 300));  // /a again
    std::wstring id = L"unchanged";
    // The create is refused and the final lookup still misses, so the result is that lookup's 300
    // and id is left as it was.
    EXPECT_EQ(service->EnsureYunDirExist(L"/a", id, nullptr, FileNodeInfo::Normal), 300);
    EXPECT_EQ(id, L"unchanged");

    server.Answer(Json("no such path", 300));  // /a/b
    server.Answer(Json(Item("-1", "", "")));   // the root
    server.Answer(Json("broken", 500));        // /a answers 500
    // A failing intermediate lookup gives its own status, here 500, and id stays unchanged.
    EXPECT_EQ(service->EnsureYunDirExist(L"/a/b", id, nullptr, FileNodeInfo::Normal), 500);
    EXPECT_EQ(id, L"unchanged");
}

// Each step looks up the parent by id until the parent is "-1", so c.txt takes three lookups and
// ends with /get/a. An item whose parentId is empty gives "/" without its own name.
TEST_F(FileServiceTest, PathFromIdWalksUpToTheRoot) {
    server.Answer(Json(Item("c", "c.txt", "b", "file")));
    server.Answer(Json(Item("b", "b", "a")));
    server.Answer(Json(Item("a", "a", "-1")));
    server.Answer(Json(Item("top", "top", "")));
    std::wstring path;
    ASSERT_EQ(service->GetFileInfoPathFromId(L"c", path), 0);
    EXPECT_EQ(path, L"/a/b/c.txt");
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[2].target, kBase + "/get/a");
    ASSERT_EQ(service->GetFileInfoPathFromId(L"top", path), 0);
    EXPECT_EQ(path, L"/");
}

// Regression: a failed lookup on the way up still gave 0, with a path built from empty names.
TEST_F(FileServiceTest, PathFromIdReportsTheFirstFailedLookup) {
    server.Answer(Json(Item("c", "c.txt", "b", "file")));
    server.Answer(Json("gone", 404));
    std::wstring path = L"unchanged";
    // The first failed lookup's status is returned, and path is written only when the whole walk
    // succeeds.
    EXPECT_EQ(service->GetFileInfoPathFromId(L"c", path), 404);
    EXPECT_EQ(path, L"unchanged");
    server.Answer(Json("denied", 401));
    EXPECT_EQ(service->GetFileInfoPathFromId(L"c", path), 401);
    EXPECT_EQ(path, L"unchanged");
}

// The setting is changed after the service was built and still takes effect. The 200 status
// arrives, but the body is dripped with 200 ms pauses past the one-second total limit, so the call
// ends as a transport failure: 1 and 706.
TEST_F(FileServiceTest, ServiceCallsHaveTheTotalLimitOfTheSettings) {
    env.Set("VORNELYUN_TOTAL_TIMEOUT", "1");
    ScriptedHttpServer::Response trickle = Json(std::string(100, ' ') + "{}");
    trickle.dripMilliseconds = 200;
    server.Answer(trickle);
    FileNodeInfo node;
    EXPECT_EQ(service->GetFileInfo(L"a", node), 1);
    EXPECT_EQ(service->GetLastResponseCode(), 706);
}
