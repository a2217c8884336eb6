// The storage routes of the `yundrive` program, spoken to over HTTP as the cloud client speaks:
// folders and files per user, uploads with MD5, downloads by signed address, force rules,
// capacity and the isolation of users.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ClientCrypter.h"
#include "Md5Hex.h"
#include "RawConnection.h"
#include "TempFolder.h"
#include "YundriveProcess.h"

namespace yundrive {
namespace {

using test::ClientCrypter;
using test::Md5Hex;
using test::RawConnection;
using test::TempFolder;
using testsupport::YundriveProcess;

// Route prefix that Call joins with each tail such as "/get/<id>". The raw upload and the
// second-server requests build their paths from it too.
constexpr char kService[] = "/openapi/storage/storageService";
// 1 << 20 is 1,048,576 bytes. It is passed to adduser as alice's capacity, and the capacity test
// takes free space as this minus what alice already uses.
constexpr int64_t kAliceCapacity = 1 << 20;

// A client that waits as long as a sanitizer build on a busy machine may need: a login hashes the
// password with the drive's full cost, which alone can pass the library's 5 s default.
httplib::Client PatientClient(int port) {
    // One value, in seconds, serves as the connect, read and write timeout alike.
    constexpr int kWaitSeconds = 120;
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(kWaitSeconds);
    client.set_read_timeout(kWaitSeconds);
    client.set_write_timeout(kWaitSeconds);
    return client;
}

// Result of Call. A request that got no response keeps status 0, an empty body and a null json.
// Parse errors are ignored, so json holds whatever the parser produced from the body.
struct Answer {
    int status = 0;
    std::string body;
    Json::Value json;
};

/// Letters and digits stay, every other byte becomes %XX: how the client escapes names and paths.
std::string Escape(const std::string& text) {
    // Walks the bytes as unsigned char, so bytes above 127 reach isalnum as valid values. Example:
    // "a b" becomes "a%20b", and each byte of a multibyte UTF-8 character becomes its own %XX.
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // "%%" prints a literal percent sign and "%02X" prints two uppercase hex digits. hex
            // holds those three characters plus the terminating NUL.
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

/// A drive with alice (1 MiB) and bob, served by one process for the suite; each test works in
/// its own folder below alice's root.
class YundriveStorageTest : public ::testing::Test {
protected:
    // Order matters. init creates the drive and prints the settings the password crypter needs.
    // Both users must exist before the server starts. Logins need the running server and fill
    // alice_ and bob_, which the helpers send by default. A failed ASSERT here only returns from
    // this function.
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        const auto init = YundriveProcess::Run({"init", Data()});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        std::string modulus, exponent;
        // Pulls the modulus and exponent out of init's standard output. The crypter built from
        // them encrypts each password for the login request.
        ClientCrypter::ParseSettings(init.out, modulus, exponent);
        ASSERT_EQ(
            YundriveProcess::Run({"adduser", Data(), "alice", "--capacity", std::to_string(kAliceCapacity)},
                                 "alice-pw\n")
                .exitCode,
            0);
        // bob gets no capacity option, which is why the large-upload test stores its files under
        // bob rather than under alice's 1 MiB.
        ASSERT_EQ(YundriveProcess::Run({"adduser", Data(), "bob"}, "bob-pw\n").exitCode, 0);
        // The log at serve.log is read back later by the log test.
        server_ = new YundriveProcess(Data(), *folder_ / "serve.log");
        const ClientCrypter crypter(modulus, exponent);
        // Each tuple pairs a user and password with a pointer to the static token field that
        // receives the login answer.
        for (auto [user, password, token] :
             {std::tuple{"alice", "alice-pw", &alice_}, {"bob", "bob-pw", &bob_}}) {
            httplib::Client client = PatientClient(server_->Port());
            const auto login =
                client.Get("/openapi/accountService/getTokenByUser",
                           {{"userName", user}, {"password", crypter.EncryptPassword(password)}});
            // The token is the raw response body, not JSON.
            ASSERT_TRUE(login && login->status == 200);
            *token = login->body;
        }
    }

    // The server is deleted before the temporary folder that holds its data and its log.
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }

    // The data folder inside the temporary folder, converted from a filesystem path to a string
    // for command arguments.
    static std::string Data() { return *folder_ / "data"; }

    // headers is taken by value, so the headers added here never change the caller's set. An empty
    // token sends no Authorization header at all, which the "no token" case relies on. Any method
    // other than GET or PUT is sent as DELETE.
    static Answer Call(const std::string& method, const std::string& tail, httplib::Headers headers,
                       const std::string& token, const std::string& body = {}) {
        httplib::Client client = PatientClient(server_->Port());
        headers.emplace("x-openapi-computername", "test-pc");
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const std::string path = std::string(kService) + tail;
        httplib::Result result = method == "GET" ? client.Get(path, headers)
                                 : method == "PUT"
                                     ? client.Put(path, headers, body, "application/octet-stream")
                                     : client.Delete(path, headers);
        Answer answer;
        // No response, for example a refused connection or a timeout, leaves the default Answer
        // with status 0.
        if (!result) return answer;
        answer.status = result->status;
        answer.body = result->body;
        std::istringstream in(answer.body);
        // A body that is not JSON just leaves json as the parser left it. The tests that need the
        // plain body read answer.body instead.
        Json::parseFromStream(Json::CharReaderBuilder(), in, &answer.json, nullptr);
        return answer;
    }

    // Creates a folder. Parent "-1" is the user's root. The name is escaped the way the client
    // escapes it, and force goes as the text "true" or "false".
    static Answer MakeDir(const std::string& parent, const std::string& name, bool force = false,
                          const std::string& token = alice_) {
        return Call("PUT", "/create/" + parent,
                    {{"x-openapi-type", "folder"},
                     {"x-openapi-name", Escape(name)},
                     {"x-openapi-islock", "n"},
                     {"x-openapi-force", force ? "true" : "false"}},
                    token);
    }

    // Uploads a file. The declared size header is taken from the content length, and the content
    // itself is the octet-stream body.
    static Answer Upload(const std::string& parent, const std::string& name, const std::string& content,
                         bool force = false, const std::string& token = alice_) {
        return Call("PUT", "/create/" + parent,
                    {{"x-openapi-type", "file"},
                     {"x-openapi-name", Escape(name)},
                     {"x-openapi-size", std::to_string(content.size())},
                     {"x-openapi-islock", "n"},
                     {"x-openapi-force", force ? "true" : "false"}},
                    token, content);
    }

    // Sends GET to "/<operation>/<id>". The tests use get, getList, getTree and
    // getLatelyFileChangeTime, and one unknown operation.
    static Answer Get(const std::string& operation, const std::string& id,
                      const std::string& token = alice_) {
        return Call("GET", "/" + operation + "/" + id, {}, token);
    }

    // The whole path travels escaped in a header, so its slashes go as %2F and the server must
    // decode them.
    static Answer ByPath(const std::string& path, const std::string& token = alice_) {
        return Call("GET", "/getByPath", {{"x-openapi-path", Escape(path)}}, token);
    }

    // Always acts as alice. The type header must match the item, and force allows deleting a
    // folder that is not empty.
    static Answer Remove(const std::string& id, const std::string& type, bool force) {
        return Call("DELETE", "/delete/" + id,
                    {{"x-openapi-type", type}, {"x-openapi-force", force ? "true" : "false"}}, alice_);
    }

    // Sends "/<operation>/<id>/<target>", where operation is "move" or "copy" and target is the
    // destination folder.
    static Answer Relocate(const std::string& operation, const std::string& id, const std::string& target,
                           bool force, const std::string& token = alice_) {
        return Call("PUT", "/" + operation + "/" + id + "/" + target,
                    {{"x-openapi-force", force ? "true" : "false"}}, token);
    }

    /// The body at a download address (no token sent), and its status.
    static std::pair<int, std::string> Download(const std::string& url) {
        // Only addresses naming this server are followed. Any other address returns status 0 with
        // the address in the body, so the failing expectation prints it.
        const std::string prefix = "http://127.0.0.1:" + std::to_string(server_->Port());
        if (url.compare(0, prefix.size(), prefix) != 0) return {0, "unexpected address " + url};
        httplib::Client client = PatientClient(server_->Port());
        const auto result = client.Get(url.substr(prefix.size()));
        if (!result) return {0, {}};
        return {result->status, result->body};
    }

    // Reads the account record and converts its usedCap field from a string with stoll.
    static int64_t UsedCapacity(const std::string& token = alice_) {
        httplib::Client client = PatientClient(server_->Port());
        const auto result =
            client.Get("/openapi/account/userService", {{"Authorization", "Bearer " + token}});
        Json::Value record;
        std::istringstream in(result ? result->body : "");
        Json::parseFromStream(Json::CharReaderBuilder(), in, &record, nullptr);
        return std::stoll(record["usedCap"].asString());
    }

    /// A fresh folder below alice's root for one test.
    std::string TestFolder() {
        // The current test's name becomes the folder name, so each test gets its own folder under
        // alice's root and can reach it by path.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const Answer made = MakeDir("-1", name);
        EXPECT_EQ(made.status, 200) << made.body;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void
        // and this one returns the id.
        return made.json["id"].asString();
    }

    // These statics are shared by every test in the suite. SetUpTestSuite creates them and
    // TearDownTestSuite releases them.
    static TempFolder* folder_;
    static YundriveProcess* server_;
    static std::string alice_;
    static std::string bob_;
};
TempFolder* YundriveStorageTest::folder_ = nullptr;
YundriveProcess* YundriveStorageTest::server_ = nullptr;
std::string YundriveStorageTest::alice_;
std::string YundriveStorageTest::bob_;

TEST_F(YundriveStorageTest, AFileGoesUpIsListedFoundByIdAndPathAndComesDownIdentical) {
    const std::string top = TestFolder();
    // A space and Chinese characters in the name exercise escaping of both ASCII punctuation and
    // multibyte UTF-8.
    const Answer docs = MakeDir(top, "docs 文档");
    ASSERT_EQ(docs.status, 200) << docs.body;
    EXPECT_EQ(docs.json["fileType"].asString(), "folder");
    EXPECT_EQ(docs.json["parentId"].asString(), top);
    const std::string docsId = docs.json["id"].asString();
    // The tests expect item ids as 32-character strings, with the root written as "-1".
    EXPECT_EQ(docsId.size(), 32u);

    std::string content;
    // 100,000 bytes whose values vary with the index, so they span many byte values including NUL.
    for (int i = 0; i < 100000; ++i) content += static_cast<char>(i * 7 + i / 251);
    // Captured before the upload so the used capacity can be checked to grow by exactly the file's
    // length.
    const int64_t usedBefore = UsedCapacity();
    const Answer file = Upload(docsId, "a b.txt", content);
    ASSERT_EQ(file.status, 200) << file.body;
    const std::string fileId = file.json["id"].asString();
    EXPECT_EQ(file.json["name"].asString(), "a b.txt");
    EXPECT_EQ(file.json["fileType"].asString(), "file");
    EXPECT_EQ(file.json["length"].asUInt64(), content.size());
    EXPECT_EQ(file.json["md5"].asString(), Md5Hex(content));
    EXPECT_EQ(file.json["isLock"].asString(), "n");
    // updateTime is compared against a 13-digit number.
    EXPECT_GT(file.json["updateTime"].asInt64(), 1500000000000);
    EXPECT_EQ(UsedCapacity(), usedBefore + static_cast<int64_t>(content.size()));

    const Answer listing = Get("getList", docsId);
    ASSERT_EQ(listing.status, 200);
    ASSERT_EQ(listing.json["childs"].size(), 1u);
    EXPECT_EQ(listing.json["childs"][0]["id"].asString(), fileId);
    EXPECT_EQ(Get("get", fileId).json["md5"].asString(), Md5Hex(content));

    const std::string topName = Get("get", top).json["name"].asString();
    // The path starts at the root with "/" and descends by names. A trailing slash still finds the
    // folder, and "/" alone gives the root id "-1".
    const Answer byPath = ByPath("/" + topName + "/docs 文档/a b.txt");
    ASSERT_EQ(byPath.status, 200) << byPath.body;
    EXPECT_EQ(byPath.json["id"].asString(), fileId);
    EXPECT_EQ(ByPath("/" + topName + "/docs 文档/").json["id"].asString(), docsId);
    EXPECT_EQ(ByPath("/").json["id"].asString(), "-1");

    // The download goes to the url from the path answer, without a token.
    const auto [status, body] = Download(byPath.json["url"].asString());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Md5Hex(body), Md5Hex(content));

    // A tree answer nests "childs" arrays: top, then docs, then the file.
    const Answer tree = Get("getTree", top);
    ASSERT_EQ(tree.status, 200);
    EXPECT_EQ(tree.json["childs"][0]["name"].asString(), "docs 文档");
    EXPECT_EQ(tree.json["childs"][0]["childs"][0]["id"].asString(), fileId);

    const Answer changed = Get("getLatelyFileChangeTime", top);
    ASSERT_EQ(changed.status, 200);
    // This route answers with a bare number in its body, so the body is converted directly rather
    // than read as JSON.
    EXPECT_GE(std::stoll(changed.body), file.json["updateTime"].asInt64());
}

// The HTTP parser's default body limit (1 MiB) refused larger uploads as malformed requests.
// Large uploads are received, hashed and written at once, in blocks that end anywhere in the body.
TEST_F(YundriveStorageTest, UploadsLargerThanAMebibyteStreamThrough) {
    // Sizes are 3 MiB, 20 MiB, and 9 MiB plus 12,345 bytes, the last so the body does not end on a
    // round size. Each goes to bob's root with force, so a file of the same name is replaced.
    for (const size_t bytes : {size_t{3} << 20, size_t{20} << 20, (size_t{9} << 20) + 12345}) {
        std::string content(bytes, '\0');
        // The byte pattern is derived from the index so that the content is not uniform.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string name = std::to_string(bytes) + "-bytes.bin";
        const Answer file = Upload("-1", name, content, true, bob_);
        ASSERT_EQ(file.status, 200) << name << ": " << file.body;
        EXPECT_EQ(file.json["md5"].asString(), Md5Hex(content)) << name;
        const auto [status, body] = Download(file.json["url"].asString());
        EXPECT_EQ(status, 200) << name;
        // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing megabytes of content.
        EXPECT_TRUE(body == content) << name;
    }
}

// A missing path answers 300 rather than 404.
TEST_F(YundriveStorageTest, MissingPathsAre300AndBadRequestsAreRefused) {
    const std::string top = TestFolder();
    const std::string topName = Get("get", top).json["name"].asString();
    ASSERT_EQ(Upload(top, "x", "a file").status, 200);
    // Each answer is fetched while the array is initialised, so all requests are sent in order
    // before any check runs.
    struct Case {
        const char* name;
        Answer answer;
        int status;
    } cases[] = {
        {"missing path", ByPath("/" + topName + "/nothing/here"), 300},
        {"path through a file", ByPath("/" + topName + "/x/y"), 300},
        {"path without slash", Call("GET", "/getByPath", {{"x-openapi-path", "docs"}}, alice_), 400},
        {"unknown id", Get("get", "0123456789abcdef0123456789abcdef"), 404},
        {"no token", Call("GET", "/get/-1", {}, ""), 401},
        {"wrong token", Call("GET", "/get/-1", {}, std::string(64, '0')), 401},
        {"name with slash", MakeDir(top, "a/b"), 400},
        {"name dot dot", MakeDir(top, ".."), 400},
        {"bad escape",
         Call("PUT", "/create/" + top, {{"x-openapi-type", "folder"}, {"x-openapi-name", "%G1"}}, alice_),
         400},
        {"unknown type",
         Call("PUT", "/create/" + top, {{"x-openapi-type", "link"}, {"x-openapi-name", "a"}}, alice_), 400},
        {"unknown operation", Get("frobnicate", top), 404},
        {"delete the root", Remove("-1", "folder", true), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer.status, c.status) << c.answer.body;
        // Answers with status 401 are not checked for a JSON result, only for their status.
        if (c.status != 401) {
            EXPECT_EQ(c.answer.json["result"], false) << c.answer.body;
            EXPECT_EQ(c.answer.json["httpStatus"].asInt(), c.status);
        }
    }
}

// Every request in this test is made with bob's token against alice's items.
TEST_F(YundriveStorageTest, AnotherUserSeesAndTouchesNoneOfIt) {
    const std::string top = TestFolder();
    const std::string file = Upload(top, "secret.txt", "alice only").json["id"].asString();
    const std::string topName = Get("get", top).json["name"].asString();
    // bob's own root tree must show nothing of alice's folder, neither its id nor its name.
    for (const Json::Value& child : Get("getTree", "-1", bob_).json["childs"]) {
        EXPECT_NE(child["id"].asString(), top);
        EXPECT_NE(child["name"].asString(), topName);
    }
    const Answer bobFolder = MakeDir("-1", "bobs", false, bob_);
    ASSERT_EQ(bobFolder.status, 200);
    const std::string bobsId = bobFolder.json["id"].asString();
    // For items of another user, requests by id answer 404, as for unknown ids, and the request by
    // path answers 300.
    struct Case {
        const char* name;
        Answer answer;
        int status;
    } cases[] = {
        {"get", Get("get", file, bob_), 404},
        {"list", Get("getList", top, bob_), 404},
        {"tree", Get("getTree", top, bob_), 404},
        {"path", ByPath("/" + topName + "/secret.txt", bob_), 300},
        {"create inside", MakeDir(top, "intruder", false, bob_), 404},
        {"upload inside", Upload(top, "x.txt", "x", false, bob_), 404},
        {"move out", Relocate("move", file, bobsId, false, bob_), 404},
        {"copy out", Relocate("copy", file, bobsId, false, bob_), 404},
        {"move into", Relocate("move", bobsId, top, false, bob_), 404},
        {"rename",
         Call("PUT", "/rename/" + file, {{"x-openapi-type", "file"}, {"x-openapi-name", "y"}}, bob_), 404},
        {"delete",
         Call("DELETE", "/delete/" + file, {{"x-openapi-type", "file"}, {"x-openapi-force", "false"}}, bob_),
         404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer.status, c.status) << c.answer.body;
    }
    // After all of bob's attempts, alice's file keeps its name and her folder still holds only
    // that one item.
    EXPECT_EQ(Get("get", file).json["name"].asString(), "secret.txt");
    EXPECT_EQ(Get("getList", top).json["childs"].size(), 1u);
}

TEST_F(YundriveStorageTest, CapacityIsCheckedAndEnforcedByTheUploadItself) {
    const std::string top = TestFolder();
    // free is the space alice has left when the test starts, after any earlier tests' uploads.
    const int64_t used = UsedCapacity();
    const int64_t free = kAliceCapacity - used;
    const auto check = [](int64_t size) {
        return Call("GET", "/checkEnoughCapacity",
                    {{"x-openapi-type", "file"}, {"x-openapi-size", std::to_string(size)}}, alice_);
    };
    // Asking for exactly free bytes fits, free + 1 answers 403, and a negative size answers 400.
    const Answer fits = check(free);
    EXPECT_EQ(fits.status, 200);
    EXPECT_EQ(fits.json["result"], true);
    const Answer tooBig = check(free + 1);
    EXPECT_EQ(tooBig.status, 403);
    EXPECT_EQ(tooBig.json["result"], false);
    EXPECT_EQ(check(-1).status, 400);

    // The upload refuses by itself, whatever a client checked before.
    const Answer refused = Upload(top, "big.bin", std::string(static_cast<size_t>(free + 1), 'x'));
    // The refused upload must leave no item and no change in the used capacity.
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(Get("getList", top).json["childs"].size(), 0u);
    EXPECT_EQ(UsedCapacity(), used);

    // Copies count too.
    const std::string half =
        Upload(top, "half.bin", std::string(static_cast<size_t>(free / 2 + 1), 'h')).json["id"].asString();
    // half holds free / 2 + 1 bytes, so a copy would need more than the rest. Example with free =
    // 1000: half is 501 bytes, a copy needs another 501, and 1002 > 1000, so the copy answers 403.
    const std::string sub = MakeDir(top, "sub").json["id"].asString();
    EXPECT_EQ(Relocate("copy", half, sub, false).status, 403);
    // Deleting half brings the used capacity back to where the test started.
    EXPECT_EQ(Remove(half, "file", false).status, 200);
    EXPECT_EQ(UsedCapacity(), used);
}

TEST_F(YundriveStorageTest, ForceDecidesWhatHappensWhenTheNameIsTaken) {
    const std::string top = TestFolder();
    // The first file's id and url are kept to show that a forced replacement removes both.
    const std::string first = Upload(top, "same.txt", "one").json["id"].asString();
    const std::string firstUrl = Get("get", first).json["url"].asString();
    EXPECT_EQ(Upload(top, "same.txt", "two").status, 409);
    // A forced upload over a taken name creates a new item with a new id. The old id and the old
    // download address then both answer 404.
    const Answer replaced = Upload(top, "same.txt", "three", true);
    ASSERT_EQ(replaced.status, 200);
    EXPECT_NE(replaced.json["id"].asString(), first);
    EXPECT_EQ(Get("get", first).status, 404);
    EXPECT_EQ(Download(firstUrl).first, 404);
    EXPECT_EQ(Download(replaced.json["url"].asString()).second, "three");

    const Answer folder = MakeDir(top, "dir");
    EXPECT_EQ(MakeDir(top, "dir").status, 409);
    // A forced folder over an existing folder answers 200 with the existing folder's id.
    EXPECT_EQ(MakeDir(top, "dir", true).json["id"], folder.json["id"]);
    EXPECT_EQ(MakeDir(top, "same.txt", true).status, 409);  // a file is never replaced by a folder
    EXPECT_EQ(Upload(top, "dir", "x", true).status, 409);   // nor a folder by a file

    const std::string folderId = folder.json["id"].asString();
    // "inner" is 5 bytes, which is why the forced delete below lowers the used capacity by 5.
    Upload(folderId, "inner.txt", "inner");
    const int64_t used = UsedCapacity();
    // A type that does not match answers 400. A non-empty folder without force answers 409. With
    // force, the folder and its content go.
    EXPECT_EQ(Remove(folderId, "file", false).status, 400);  // the type must match
    EXPECT_EQ(Remove(folderId, "folder", false).status, 409);
    EXPECT_EQ(Remove(folderId, "folder", true).status, 200);
    EXPECT_EQ(Get("get", folderId).status, 404);
    EXPECT_EQ(UsedCapacity(), used - 5);
}

TEST_F(YundriveStorageTest, RenameCopyAndMoveKeepTheTreeConsistent) {
    const std::string top = TestFolder();
    const std::string a = MakeDir(top, "a").json["id"].asString();
    const std::string b = MakeDir(top, "b").json["id"].asString();
    const std::string inner = MakeDir(a, "inner").json["id"].asString();
    const std::string file = Upload(inner, "f.txt", "content").json["id"].asString();
    // Taken after f.txt's 7 bytes of "content", so the copy below adds exactly 7.
    const int64_t used = UsedCapacity();

    const auto rename = [](const std::string& id, const std::string& type, const std::string& name) {
        return Call("PUT", "/rename/" + id, {{"x-openapi-type", type}, {"x-openapi-name", Escape(name)}},
                    alice_);
    };
    EXPECT_EQ(rename(file, "file", "g.txt").json["name"].asString(), "g.txt");
    // An empty file whose name the rename below collides with.
    Upload(inner, "taken.txt", "");
    EXPECT_EQ(rename(file, "file", "taken.txt").status, 409);
    EXPECT_EQ(rename(file, "folder", "h.txt").status, 400);

    // The copy creates b/a holding inner/g.txt with new ids, the same md5 and content, and 7 more
    // bytes used.
    const Answer copy = Relocate("copy", a, b, false);
    ASSERT_EQ(copy.status, 200) << copy.body;
    const Answer copiedTree = Get("getTree", copy.json["id"].asString());
    const Json::Value& copiedFile = copiedTree.json["childs"][0]["childs"][0];
    EXPECT_EQ(copiedFile["name"].asString(), "g.txt");
    EXPECT_NE(copiedFile["id"].asString(), file);
    EXPECT_EQ(copiedFile["md5"].asString(), Md5Hex("content"));
    EXPECT_EQ(Download(copiedFile["url"].asString()).second, "content");
    EXPECT_EQ(UsedCapacity(), used + 7);
    // A second copy collides with b/a. Copying a into inner would put a inside itself.
    EXPECT_EQ(Relocate("copy", a, b, false).status, 409);
    EXPECT_EQ(Relocate("copy", a, inner, false).status, 400);  // into itself

    EXPECT_EQ(Relocate("move", a, inner, false).status, 400);  // into itself
    EXPECT_EQ(Relocate("move", a, b, false).status, 409);      // b already holds a copy named a
    // The forced move replaces b's copy, whose id then answers 404. The used capacity returns to
    // its earlier value because the copy's 7 bytes go with it.
    const Answer moved = Relocate("move", a, b, true);
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.json["parentId"].asString(), b);
    EXPECT_EQ(Get("get", copy.json["id"].asString()).status, 404);  // replaced
    EXPECT_EQ(Get("get", file).json["parentId"].asString(), inner);
    EXPECT_EQ(UsedCapacity(), used);
    // After the move, top holds only b.
    EXPECT_EQ(Get("getList", top).json["childs"].size(), 1u);

    // A folder named "b" deep inside top/b, moved or copied into top with force, would replace
    // top/b, which holds it: the move used to delete the item with the folder it replaced and
    // still answer 200. Refused now, and nothing is lost.
    const std::string deepB = MakeDir(inner, "b").json["id"].asString();
    // keep.txt makes deepB non-empty, so losing it would show.
    Upload(deepB, "keep.txt", "keep");
    // deepB now lies at top/b/a/inner/b. A forced move or copy into top would replace top/b, which
    // contains deepB. Both answer 409, deepB stays under inner, and top/b still exists.
    for (const char* operation : {"move", "copy"}) {
        SCOPED_TRACE(operation);
        EXPECT_EQ(Relocate(operation, deepB, top, true).status, 409);
        EXPECT_EQ(Get("get", deepB).json["parentId"].asString(), inner);
        EXPECT_EQ(Get("get", b).status, 200);
    }
}

// Nesting is bounded so that a tree answer (built and read recursively) stays bounded too.
TEST_F(YundriveStorageTest, FoldersNestAtMost128LevelsDeep) {
    // top sits directly under the root and counts as level 1. The loop adds one folder named "n"
    // per level until the server refuses.
    const std::string top = TestFolder();  // level 1
    std::string parent = top;
    int levels = 1;
    for (;;) {
        const Answer made = MakeDir(parent, "n");
        if (made.status != 200) {
            EXPECT_EQ(made.status, 400) << made.body;
            break;
        }
        parent = made.json["id"].asString();
        // The bound of 200 stops the loop if no refusal ever comes.
        ASSERT_LT(++levels, 200);
    }
    // 128 levels counting top, so neither a folder nor a file can go below the 128th folder.
    EXPECT_EQ(levels, 128);
    EXPECT_EQ(Upload(parent, "leaf.txt", "x").status, 400);
    // A folder two levels high cannot go under the deepest folder but one.
    const std::string second = Get("getList", top).json["childs"][0]["id"].asString();
    const std::string other = MakeDir("-1", "other-root").json["id"].asString();
    const std::string pair = MakeDir(other, "pair").json["id"].asString();
    MakeDir(pair, "inner");
    // pair plus inner is two levels high. The target, parent of the deepest folder, is at level
    // 127, so pair would land at 128 and inner at 129, and the move answers 400.
    const Answer tooDeep = Relocate("move", pair, Get("get", parent).json["parentId"].asString(), false);
    EXPECT_EQ(tooDeep.status, 400) << tooDeep.body;
    // A tree from level 2 down to level 128 is still answered.
    EXPECT_EQ(Get("getTree", second).status, 200);
    // Forced deletes remove both chains so they do not weigh on later tests.
    EXPECT_EQ(Remove(top, "folder", true).status, 200);
    EXPECT_EQ(Remove(other, "folder", true).status, 200);
}

// An upload whose connection breaks off must leave nothing: no item, no capacity, no file (a
// small one and one large enough to be received, hashed and written at once).
TEST_F(YundriveStorageTest, AnInterruptedUploadLeavesNoTrace) {
    const std::string top = TestFolder();
    // Each round ends with one whole upload, so round n expects n items already in top.
    unsigned stored = 0;  // the whole uploads that follow each cut one
    // 10,000 bytes and 20 MiB.
    for (const size_t declared : {size_t{10000}, size_t{20} << 20}) {
        SCOPED_TRACE(declared);
        const std::string name = "cut-" + std::to_string(declared);
        const int64_t used = UsedCapacity();
        {
            // The connection lives only inside this block.
            RawConnection connection(server_->Port());
            const std::string size = std::to_string(declared);
            connection.Send(std::string("PUT ") + kService + "/create/" + top +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nx-openapi-type: file\r\nx-openapi-name: " +
                            name + "\r\nx-openapi-size: " + size + "\r\nAuthorization: Bearer " + alice_ +
                            "\r\nContent-Length: " + size + "\r\n\r\n" +
                            std::string(std::min<size_t>(declared * 2 / 5, 3 << 20), 'c'));
            // The pause lets the server start receiving before the block ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // The incoming folder is polled every 20 ms for up to 10 s, since the server's cleanup
        // after a broken connection need not be immediate.
        const std::string incoming = Data() + "/files/incoming";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::is_empty(incoming) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(std::filesystem::is_empty(incoming));
        EXPECT_EQ(Get("getList", top).json["childs"].size(), stored);
        EXPECT_EQ(UsedCapacity(), used);
        // The same name is free afterwards.
        EXPECT_EQ(Upload(top, name, "whole").status, 200);
        ++stored;
    }
}

TEST_F(YundriveStorageTest, DownloadAddressesCannotBeForgedOrBent) {
    const std::string top = TestFolder();
    const std::string url = Upload(top, "d.bin", "payload").json["url"].asString();
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(Download(url).second, "payload");
    std::string forged = url;
    // Changing the last character between '0' and '1' always alters the address, and the result
    // must answer 403.
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_EQ(Download(forged).first, 403);
    const std::string id = Get("getList", top).json["childs"][0]["id"].asString();
    const std::string other = Upload(top, "e.bin", "other").json["id"].asString();
    std::string swapped = url;
    // e.bin's id with d.bin's signature answers 403, so a signature is valid only for its own id.
    swapped.replace(swapped.find(id), id.size(), other);
    EXPECT_EQ(Download(swapped).first, 403);
    // An added path segment also answers 403.
    EXPECT_EQ(Download(url + "/extra").first, 403);
    const Answer empty = Upload(top, "empty.bin", "");
    EXPECT_EQ(empty.json["md5"].asString(), "d41d8cd98f00b204e9800998ecf8427e");
    // An empty file downloads with status 200 and an empty body.
    EXPECT_EQ(Download(empty.json["url"].asString()), std::make_pair(200, std::string()));
    // The last segment escaped as the client does with addresses still names the same content.
    const size_t slash = url.rfind('/');
    EXPECT_EQ(Download(url.substr(0, slash + 1) + Escape(url.substr(slash + 1))).second, "payload");
}

// Whoever reads the request log could fetch every file whose address it held until the address
// expired: the log keeps an address's id and expiry, never its signature, however the address
// is escaped or whatever method reaches it.
TEST_F(YundriveStorageTest, TheLogNeverHoldsAWholeDownloadAddress) {
    const std::string top = TestFolder();
    const std::string url = Upload(top, "secret.bin", "secret").json["url"].asString();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(server_->Port());
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    const std::string path = url.substr(prefix.size());
    // The signature is the address's last segment and must be 64 characters long.
    const std::string signature = path.substr(path.rfind('/') + 1);
    ASSERT_EQ(signature.size(), 64u) << url;
    std::string slashesEscaped = path;
    // Every slash after the download prefix becomes "%2F". The search starts past the prefix, so
    // the prefix keeps its own slashes. After each replacement, searching again from the same
    // position finds the next slash, because "%2F" contains none.
    for (size_t at = slashesEscaped.find('/', std::string("/openapi/storage/download/").size());
         at != std::string::npos; at = slashesEscaped.find('/', at)) {
        slashesEscaped.replace(at, 1, "%2F");
    }

    EXPECT_EQ(Download(url).second, "secret");
    // The address with escaped slashes still downloads the same content.
    EXPECT_EQ(Download(prefix + slashesEscaped).second, "secret");
    httplib::Client client = PatientClient(server_->Port());
    // DELETE on a download address answers 405, and this request goes into the log as well.
    const auto wrongMethod = client.Delete(path);
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);

    // The log is read only after all three requests, so it covers the plain, the escaped and the
    // wrong-method forms.
    const std::string log = test::ReadFileBytes(*folder_ / "serve.log");
    // The id is the 32 characters right after the download prefix. The log must hold it followed
    // by a slash.
    const std::string id = path.substr(std::string("/openapi/storage/download/").size(), 32);
    EXPECT_NE(log.find("/openapi/storage/download/" + id + "/"), std::string::npos) << log;
    // Neither the first nor the last 16 characters of the signature may appear anywhere in the
    // log.
    EXPECT_EQ(log.find(signature.substr(0, 16)), std::string::npos) << log;
    EXPECT_EQ(log.find(signature.substr(48)), std::string::npos) << log;
}

// Two tree answers of 1.5 million items at once took 7.5 GB of the server's memory. A listing or
// tree past the limit is refused before it is built; one at the limit is answered.
TEST_F(YundriveStorageTest, ListingsAndTreesPastTheirLimitAreRefusedBeforeTheyAreBuilt) {
    const std::string top = TestFolder();
    // top holds "two" (with a and b), c and d: three children to list and five items in its tree.
    // "two" has exactly 2, the limit set below.
    const std::string two = MakeDir(top, "two").json["id"].asString();
    ASSERT_EQ(Upload(two, "a", "a").status, 200);
    ASSERT_EQ(Upload(two, "b", "b").status, 200);
    ASSERT_EQ(Upload(top, "c", "c").status, 200);
    ASSERT_EQ(Upload(top, "d", "d").status, 200);
    // A second server on the same drive, with a small limit; the tokens are the drive's.
    YundriveProcess limited(Data(), *folder_ / "limited.log", {"--max-tree-items", "2"});
    httplib::Client client = PatientClient(limited.Port());
    const httplib::Headers headers{{"Authorization", "Bearer " + alice_}};
    for (const char* operation : {"getTree", "getList"}) {
        SCOPED_TRACE(operation);
        // top is past the limit and answers 403. "two" is at the limit and answers 200, for both
        // trees and listings.
        const auto past = client.Get(std::string(kService) + "/" + operation + "/" + top, headers);
        ASSERT_TRUE(past);
        EXPECT_EQ(past->status, 403) << past->body;
        const auto within = client.Get(std::string(kService) + "/" + operation + "/" + two, headers);
        ASSERT_TRUE(within);
        EXPECT_EQ(within->status, 200) << within->body;
    }
    EXPECT_EQ(limited.Stop(), 0);
}

// Download addresses named whatever host the request's Host header said, so a request could
// point the addresses in its answer at any server.
TEST_F(YundriveStorageTest, DownloadAddressesNameTheServerWhateverTheRequestSays) {
    const std::string top = TestFolder();
    httplib::Client client = PatientClient(server_->Port());
    // The Host header names another host, and no size header is sent.
    const auto answer = client.Put(std::string(kService) + "/create/" + top,
                                   {{"Host", "evil.example"},
                                    {"Authorization", "Bearer " + alice_},
                                    {"x-openapi-type", "file"},
                                    {"x-openapi-name", "h.bin"}},
                                   "host", "application/octet-stream");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    Json::Value file;
    std::istringstream in(answer->body);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &file, nullptr));
    // rfind with position 0 tests for a prefix: the url must start with this server's own address
    // and port.
    EXPECT_EQ(file["url"].asString().rfind("http://127.0.0.1:" + std::to_string(server_->Port()) + "/", 0),
              0u)
        << answer->body;
    // The host from the request must appear nowhere in the answer.
    EXPECT_EQ(answer->body.find("evil.example"), std::string::npos) << answer->body;
}

}  // namespace
}  // namespace yundrive
