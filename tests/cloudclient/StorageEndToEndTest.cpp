// The file service and the transfers against the real drive server: folders, uploads, listings,
// look-ups by id and path, downloads, rename, copy, move, delete, one user's items hidden from
// another, and the capacity limit.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VornelYunInterface.h"
#include "YundriveProcess.h"

namespace {

// The cheapest password hash the drive makes: the suite tests logins, not the hash's cost.
constexpr const char* kCheapHash = "--hash-iterations=1000";

namespace fs = std::filesystem;
using testsupport::YundriveProcess;

// Time limit passed to each DownloadYunFileTransfer::Init below.
constexpr std::int32_t kDownloadLimitSeconds = 60;
// Bytes of the file uploaded and read back.
constexpr std::size_t kFileBytes = 1500000;

// A drive account; the capacity goes to adduser. alice and bob get the same capacity, and carol a
// smaller one for the capacity test.
struct User {
    const char* name;
    const char* password;
    std::uint64_t capacity;
};
const User kAlice{"alice", "alice's long password", 8000000};
const User kBob{"bob", "bob's long password", 8000000};
const User kCarol{"carol", "carol's long password", 1000000};

// Widens byte by byte, so only ASCII text comes through unchanged; every user name and password
// here is ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Turns every non-ASCII character into '?', for failure messages and for comparing digests, which
// are ASCII hex.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Finds "key = " in the init output and takes the hex digits after it, stopping at the first other
// character such as a newline; an absent key gives an empty string.
std::string SettingValue(const std::string& output, const std::string& key) {
    const auto at = output.find(key + " = ");
    if (at == std::string::npos) return std::string();
    std::string value;
    for (auto i = at + key.size() + 3;
         i < output.size() && std::isxdigit(static_cast<unsigned char>(output[i])); ++i)
        value.push_back(output[i]);
    return value;
}

// Lower-case hex of the MD5 digest: EVP_Digest writes `length` bytes, 16 for MD5, and each becomes
// two digits.
std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// Bytes that differ at every position of a short period, so a shifted or cut body shows.
std::string Pattern(std::size_t size) {
    // Each byte is the top eight bits of a linear congruential state with a fixed seed, so equal
    // sizes give equal bytes and a shorter pattern is a prefix of a longer one.
    std::string data(size, '\0');
    std::uint32_t state = 12345;
    for (auto& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Records each reported percent; it returns 0 on every call, and the uploads here complete with
// that.
class PercentLog : public ITransferProgress {
public:
    int UpdateProgress(std::int32_t percent, double) override {
        percents.push_back(percent);
        return 0;
    }
    std::vector<std::int32_t> percents;
};

// Returns the first entry with that name, or null; the pointer is valid only while the vector
// lives unchanged.
const FileNodeInfo* Named(const std::vector<FileNodeInfo>& nodes, const std::wstring& name) {
    const auto it =
        std::find_if(nodes.begin(), nodes.end(), [&name](const FileNodeInfo& n) { return n.name == name; });
    return it == nodes.end() ? nullptr : &*it;
}

}  // namespace

class StorageEndToEndTest : public ::testing::Test {
protected:
    // Runs once for every test here. It makes a private temporary folder, initializes a drive in
    // it, and points the settings at a file that does not exist, so only defaults and the
    // environment apply. It hands the drive's RSA key over through the environment, adds three
    // users and starts the server. Items left by one test stay on the drive for the next.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/yun_storage_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        const fs::path drive = folder / "drive";
        // init prints the key settings that SettingValue picks out below.
        const auto init = YundriveProcess::Run({"init", drive.string()});
        ASSERT_EQ(init.exitCode, 0) << init.out << init.err;
        ::setenv("VORNELYUN_SETTINGS", (folder / "absent.conf").c_str(), 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_MODULUS", SettingValue(init.out, "account_rsa_modulus").c_str(), 1);
        // A sanitizer build on a loaded machine may take seconds for one login; the shipped 5 s
        // limit is for a person at a dialog, not for this suite.
        ::setenv("VORNELYUN_LOGIN_TIMEOUT", "300", 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_EXPONENT", SettingValue(init.out, "account_rsa_exponent").c_str(), 1);
        // adduser reads the password from standard input, hence the trailing newline.
        for (const User& user : {kAlice, kBob, kCarol}) {
            const auto add = YundriveProcess::Run({"adduser", drive.string(), user.name, kCheapHash,
                                                   "--capacity", std::to_string(user.capacity)},
                                                  std::string(user.password) + "\n");
            ASSERT_EQ(add.exitCode, 0) << add.out << add.err;
        }
        // The server serves every test and is stopped in TearDownTestSuite.
        server = std::make_unique<YundriveProcess>(drive.string(), (folder / "yundrive.log").string());
    }

    static void TearDownTestSuite() {
        // The server is stopped before the folder it serves from is deleted.
        server.reset();
        std::error_code ignored;
        // Errors are ignored, so a leftover file cannot fail the suite at teardown.
        fs::remove_all(folder, ignored);
    }

    // A login context for `user` and a file service bound to it.
    struct Session {
        std::unique_ptr<VornelYunOS> os;
        std::unique_ptr<VornelYunFileService> files;
    };
    // Uses EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
    // value; after a failed login the session is still returned, and later steps fail on their
    // own.
    static Session LogIn(const User& user) {
        Session session;
        session.os = std::make_unique<VornelYunOS>(server->BaseUrl());
        EXPECT_EQ(session.os->Login(Wide(user.name), Wide(user.password), L"e2e-pc"), 0) << user.name;
        session.files = std::make_unique<VornelYunFileService>(server->BaseUrl());
        // Called after Login, so the file service is bound to the logged-in user's context.
        session.os->InitYunService(*session.files);
        return session;
    }

    // Static, so SetUpTestSuite and every test share one drive folder and one server.
    static fs::path folder;
    static std::unique_ptr<YundriveProcess> server;
};

fs::path StorageEndToEndTest::folder;
std::unique_ptr<YundriveProcess> StorageEndToEndTest::server;

TEST_F(StorageEndToEndTest, FileTravelsThroughTheDriveAndBackUnchanged) {
    Session alice = LogIn(kAlice);
    VornelYunFileService& files = *alice.files;

    // A path of two new folders, then the same path again.
    std::wstring docsId;
    bool created = false;
    // The third argument reports whether anything was created; this first call creates both e2e
    // and docs and returns the id of docs.
    ASSERT_EQ(files.EnsureYunDirExist(L"/e2e/docs", docsId, &created, FileNodeInfo::Normal), 0)
        << Narrow(files.GetLastErrorMsg());
    EXPECT_TRUE(created);
    ASSERT_FALSE(docsId.empty());
    std::wstring again;
    // The second call finds the path, sets created to false and returns the same id.
    ASSERT_EQ(files.EnsureYunDirExist(L"/e2e/docs", again, &created, FileNodeInfo::Normal), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(again, docsId);

    // Upload from a file, with progress.
    const std::string data = Pattern(kFileBytes);
    const fs::path local = folder / "upload.bin";
    WriteFile(local, data);
    // A name with non-ASCII characters and a space checks that names travel unchanged.
    const std::wstring name = L"\u62a5\u544a v1.bin";
    PercentLog progress;
    {
        UploadYunFileTransfer upload(files);
        upload.SetProgressUpdater(&progress);
        upload.Init(local.wstring(), docsId, name, 0, false);
        ASSERT_EQ(upload.Transfer(), 0) << Narrow(upload.GetLastErrorMsg());
    }
    ASSERT_FALSE(progress.percents.empty());
    // The last report is 100, so the upload reported its end.
    EXPECT_EQ(progress.percents.back(), 100);

    // Listed, with its size and digest.
    std::vector<FileNodeInfo> listing;
    ASSERT_EQ(files.GetFileInfoList(docsId, listing), 0);
    const FileNodeInfo* listed = Named(listing, name);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->fileType, L"file");
    EXPECT_EQ(listed->length, kFileBytes);
    // The drive's digest is compared with one computed here over the same bytes.
    EXPECT_EQ(Narrow(listed->md5), Md5Hex(data));
    EXPECT_EQ(listed->parentId, docsId);
    EXPECT_EQ(listed->attributes, 0u);
    EXPECT_GT(listed->updateTime, 116444736000000000u);
    const std::wstring fileId = listed->id;

    // Read back by id and by path.
    FileNodeInfo byId;
    ASSERT_EQ(files.GetFileInfo(fileId, byId), 0);
    EXPECT_EQ(byId.name, name);
    FileNodeInfo byPath;
    ASSERT_EQ(files.GetFileInfoByPath(L"/e2e/docs/" + name, byPath), 0);
    EXPECT_EQ(byPath.id, fileId);
    EXPECT_EQ(byPath.path, L"/e2e/docs/" + name);
    std::wstring path;
    ASSERT_EQ(files.GetFileInfoPathFromId(fileId, path), 0);
    EXPECT_EQ(path, L"/e2e/docs/" + name);
    FileNodeInfo missing;
    // A missing path gives 300, a code of its own.
    EXPECT_EQ(files.GetFileInfoByPath(L"/e2e/nothing here", missing), 300);

    // The tree of /e2e.
    FileNodeInfo e2e;
    ASSERT_EQ(files.GetFileInfoByPath(L"/e2e", e2e), 0);
    TreeInfo* tree = nullptr;
    // The tree's paths are relative to the requested folder and use backslashes, and the root is a
    // lone backslash.
    ASSERT_EQ(files.GetFileInfoTree(e2e.id, &tree, false), 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->node->path, L"\\");
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0]->node->path, L"\\docs");
    ASSERT_EQ(tree->children[0]->children.size(), 1u);
    EXPECT_EQ(tree->children[0]->children[0]->node->path, L"\\docs\\" + name);
    // The caller owns the tree and frees it with ReleaseTreeInfo.
    ReleaseTreeInfo(tree);

    // Download byte-identical, into a file and into memory.
    const fs::path downloaded = folder / "download.bin";
    {
        DownloadYunFileTransfer download(files);
        // Downloads through the url field returned with the file's info.
        download.Init(downloaded.wstring(), byId.url, kDownloadLimitSeconds);
        ASSERT_EQ(download.Transfer(), 0) << Narrow(byId.url);
    }
    EXPECT_EQ(Md5Hex(ReadFile(downloaded)), Md5Hex(data));
    MemoryStream memory;
    DownloadYunFileTransfer toMemory(files);
    toMemory.Init(&memory, byId.url, kDownloadLimitSeconds);
    ASSERT_EQ(toMemory.Transfer(), 0);
    // The length is checked first, so std::equal never reads past memory's buffer.
    EXPECT_TRUE(memory.length() == data.size() && std::equal(data.begin(), data.end(), memory.buffer()));

    // Rename: keeping the extension, then changing it (refused by the client).
    ASSERT_EQ(files.RenameFileItem(fileId, L"file", L"report.bin", name), 0)
        << Narrow(files.GetLastErrorMsg());
    // The arguments are id, type, new name and current name; a changed extension gives 704.
    EXPECT_EQ(files.RenameFileItem(fileId, L"file", L"report.txt", L"report.bin"), 704);
    FileNodeInfo renamed;
    ASSERT_EQ(files.GetFileInfoByPath(L"/e2e/docs/report.bin", renamed), 0);
    EXPECT_EQ(renamed.id, fileId);

    // Copy into one folder, move into another.
    std::wstring copiesId, movedId;
    ASSERT_EQ(files.EnsureYunDirExist(L"/e2e/copies", copiesId, nullptr, FileNodeInfo::Normal), 0);
    ASSERT_EQ(files.EnsureYunDirExist(L"/e2e/moved", movedId, nullptr, FileNodeInfo::Normal), 0);
    // The copy must get a new id and the same digest.
    ASSERT_EQ(files.CopyFileItem(fileId, copiesId, false, kFileBytes, false), 0)
        << Narrow(files.GetLastErrorMsg());
    // Moving keeps the id, so fileId now lives in moved and no longer in docs.
    ASSERT_EQ(files.MoveFileItem(fileId, movedId, false), 0) << Narrow(files.GetLastErrorMsg());
    std::vector<FileNodeInfo> copies, moved, docs;
    ASSERT_EQ(files.GetFileInfoList(copiesId, copies), 0);
    ASSERT_EQ(files.GetFileInfoList(movedId, moved), 0);
    ASSERT_EQ(files.GetFileInfoList(docsId, docs), 0);
    ASSERT_NE(Named(copies, L"report.bin"), nullptr);
    EXPECT_NE(Named(copies, L"report.bin")->id, fileId);
    EXPECT_EQ(Narrow(Named(copies, L"report.bin")->md5), Md5Hex(data));
    ASSERT_NE(Named(moved, L"report.bin"), nullptr);
    EXPECT_EQ(Named(moved, L"report.bin")->id, fileId);
    EXPECT_EQ(Named(docs, L"report.bin"), nullptr);

    std::wstring changed;
    // After the changes under /e2e, its last change time comes back as non-empty text.
    ASSERT_EQ(files.GetLastYunServerFileChangeTimeByItemID(e2e.id, changed), 0);
    EXPECT_FALSE(changed.empty());

    // Delete the copy: it is gone, the original stays.
    const std::wstring copyId = Named(copies, L"report.bin")->id;
    ASSERT_EQ(files.DeleteFileItem(copyId, L"file", false), 0) << Narrow(files.GetLastErrorMsg());
    FileNodeInfo gone;
    // Any nonzero code passes, since the exact code for a deleted item is not pinned.
    EXPECT_NE(files.GetFileInfo(copyId, gone), 0);
    FileNodeInfo still;
    EXPECT_EQ(files.GetFileInfo(fileId, still), 0);

    // A part of a file, from an offset.
    {
        UploadYunFileTransfer part(files);
        // Uploads the 5000 bytes starting at offset 1000 of the local file, that is, bytes 1000 to
        // 5999.
        part.Init(local.wstring(), 1000, 5000, docsId, L"part.bin", 0);
        ASSERT_EQ(part.Transfer(), 0) << Narrow(part.GetLastErrorMsg());
    }
    FileNodeInfo partNode;
    ASSERT_EQ(files.GetFileInfoByPath(L"/e2e/docs/part.bin", partNode), 0);
    EXPECT_EQ(partNode.length, 5000u);
    EXPECT_EQ(Narrow(partNode.md5), Md5Hex(data.substr(1000, 5000)));

    // An empty file.
    MemoryStream empty;
    UploadYunFileTransfer emptyUpload(files);
    // A default MemoryStream holds no bytes, which makes a zero-length upload.
    emptyUpload.Init(&empty, docsId, L"empty.txt", 0, false);
    ASSERT_EQ(emptyUpload.Transfer(), 0) << Narrow(emptyUpload.GetLastErrorMsg());
    FileNodeInfo emptyNode;
    ASSERT_EQ(files.GetFileInfoByPath(L"/e2e/docs/empty.txt", emptyNode), 0);
    EXPECT_EQ(emptyNode.length, 0u);
    EXPECT_EQ(Narrow(emptyNode.md5), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(StorageEndToEndTest, AnotherUserSeesAndTouchesNoneOfIt) {
    Session alice = LogIn(kAlice);
    std::wstring privateId;
    ASSERT_EQ(alice.files->EnsureYunDirExist(L"/private", privateId, nullptr, FileNodeInfo::Normal), 0);
    // A stream over the six bytes of "secret".
    MemoryStream secret("secret", 6, false);
    UploadYunFileTransfer upload(*alice.files);
    upload.Init(&secret, privateId, L"secret.txt", 0, false);
    ASSERT_EQ(upload.Transfer(), 0);
    FileNodeInfo secretNode;
    ASSERT_EQ(alice.files->GetFileInfoByPath(L"/private/secret.txt", secretNode), 0);

    Session bob = LogIn(kBob);
    VornelYunFileService& files = *bob.files;
    FileNodeInfo node;
    // For bob the path does not exist at all: 300, the same code as for a missing path.
    EXPECT_EQ(files.GetFileInfoByPath(L"/private", node), 300);
    EXPECT_NE(files.GetFileInfo(privateId, node), 0);
    EXPECT_NE(files.GetFileInfo(secretNode.id, node), 0);
    std::vector<FileNodeInfo> listing;
    EXPECT_NE(files.GetFileInfoList(privateId, listing), 0);
    // The id "-1" lists bob's own top level, where alice's folder must not appear.
    ASSERT_EQ(files.GetFileInfoList(L"-1", listing), 0);
    EXPECT_EQ(Named(listing, L"private"), nullptr);
    EXPECT_NE(files.RenameFileItem(secretNode.id, L"file", L"mine.txt", L"secret.txt"), 0);
    EXPECT_NE(files.DeleteFileItem(secretNode.id, L"file", false), 0);
    EXPECT_NE(files.DeleteFileItem(privateId, L"folder", true), 0);
    std::wstring bobsFolder;
    // bob needs a folder of his own as the target of the refused move and copy.
    ASSERT_EQ(files.EnsureYunDirExist(L"/inbox", bobsFolder, nullptr, FileNodeInfo::Normal), 0);
    EXPECT_NE(files.MoveFileItem(secretNode.id, bobsFolder, false), 0);
    EXPECT_NE(files.CopyFileItem(secretNode.id, bobsFolder, false, 6, false), 0);
    std::vector<FileNodeInfo> inbox;
    ASSERT_EQ(files.GetFileInfoList(bobsFolder, inbox), 0);
    // Neither the move nor the copy left anything in bob's folder.
    EXPECT_TRUE(inbox.empty());

    // Alice's item is where it was, unchanged.
    FileNodeInfo after;
    // Checked through alice's session: the item keeps the name and place it was uploaded with.
    ASSERT_EQ(alice.files->GetFileInfo(secretNode.id, after), 0);
    EXPECT_EQ(after.name, L"secret.txt");
    EXPECT_EQ(after.parentId, privateId);
}

TEST_F(StorageEndToEndTest, UploadBeyondTheCapacityIs902AndLeavesNoItem) {
    Session carol = LogIn(kCarol);
    VornelYunFileService& files = *carol.files;
    std::wstring folderId;
    ASSERT_EQ(files.EnsureYunDirExist(L"/big", folderId, nullptr, FileNodeInfo::Normal), 0);

    // One byte over carol's 1000000-byte capacity: 1000001 bytes.
    const std::string tooLarge = Pattern(kCarol.capacity + 1);
    MemoryStream stream(tooLarge.data(), tooLarge.size(), false);
    UploadYunFileTransfer upload(files);
    upload.Init(&stream, folderId, L"too large.bin", 0, false);
    // Both the return value and the transfer's last code are 902.
    EXPECT_EQ(upload.Transfer(), 902);
    EXPECT_EQ(upload.GetLastResponseCode(), 902);
    std::vector<FileNodeInfo> listing;
    ASSERT_EQ(files.GetFileInfoList(folderId, listing), 0);
    // The refused upload leaves no partial item behind.
    EXPECT_TRUE(listing.empty());

    // 500001 bytes fit, but a copy would bring the total to 1000002, above the capacity.
    const std::string fits = Pattern(kCarol.capacity / 2 + 1);
    MemoryStream fitting(fits.data(), fits.size(), false);
    // The same transfer object is initialized again for a second upload.
    upload.Init(&fitting, folderId, L"fits.bin", 0, false);
    ASSERT_EQ(upload.Transfer(), 0) << Narrow(upload.GetLastErrorMsg());
    std::vector<FileNodeInfo> after;
    ASSERT_EQ(files.GetFileInfoList(folderId, after), 0);
    ASSERT_EQ(after.size(), 1u);
    // A copy would go beyond the capacity too: refused by the check before copying.
    EXPECT_EQ(files.CopyFileItem(after[0].id, folderId, false, after[0].length, true), 902);
}
