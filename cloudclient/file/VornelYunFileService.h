#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/IVornelYunFileService.h"
#include "service/CVornelYunService.h"
#include "session/VornelYunExport.h"

namespace vornelyun {
struct CYunFileServiceCalls;
}  // namespace vornelyun

// Client of the drive's storage service: look-ups by id and by path, listings, folder trees,
// folder creation, delete, rename, copy, move, capacity checks and change times. Uploads and
// downloads (UploadYunFileTransfer, DownloadYunFileTransfer) are built on a file service.
//
// Notes:
//  1. Every exchange goes to server + "/" + storage path + the operation's tail and carries the
//     bound login context's token ("Authorization: Bearer ...") and computer name
//     ("x-openapi-computername"). Ids in URLs are escaped as path segments (letters, digits and
//     "-._~" kept); names and paths in headers are escaped with EscapeStr (letters and digits
//     kept).
//  2. Results: 0 success; 1 transport failure (last response code 706, last message the HTTP
//     client's error text); another HTTP status than 200 as it came (last message
//     "httpCode: <status> info: <body>"); 700 an answer that is not the expected JSON (last
//     message "json 解析错误"); 703 status 200 without a body.
//  3. Pre-checks that fail before any exchange (705, 704) leave the last response code and
//     message unchanged.
//  4. Every exchange has the total time limit and the answer size bound of the settings.
//  5. One thread at a time per service. The tree cache is shared by the process and locked.
class VORNELYUN_API VornelYunFileService : public IVornelYunFileService, public CVornelYunService {
public:
    // The storage server of the settings, root path "/", storage path
    // "openapi/storage/storageService".
    VornelYunFileService();
    // `rootPath` prefixes every path look-up. It is normalised: "/" or empty becomes empty, a
    // missing leading "/" is added, one trailing "/" is removed ("docs" -> "/docs",
    // "/docs/" -> "/docs", "a/b/" -> "/a/b").
    explicit VornelYunFileService(const std::wstring& server, const std::wstring& rootPath = L"/",
                                  const std::wstring& storagePath = L"openapi/storage/storageService");
    VornelYunFileService(const VornelYunFileService& other);
    VornelYunFileService& operator=(const VornelYunFileService& other);
    ~VornelYunFileService() override;

    // This service's own server address.
    std::wstring GetServer() const override;
    std::wstring GetStoragePath() const override;
    std::int32_t GetLastResponseCode() const override;
    // The normalised root path.
    std::wstring GetRootPath() const;

    // GET /get/<id>: fills `node` from the answer (its `path` is left as it was).
    int GetFileInfo(const std::wstring& id, FileNodeInfo& node) override;

    // GET /getList/<folderId>: appends one node per element of the answer's "childs" array, in
    // order; the array is not cleared first. An answer without "childs" appends nothing. When
    // the answer is not the expected JSON nothing is appended (700).
    int GetFileInfoList(const std::wstring& folderId, std::vector<FileNodeInfo>& nodes) override;

    // GET /getTree/<folderId>: a new tree for the folder, owned by the caller (ReleaseTreeInfo).
    //
    // Notes:
    //  1. The root node's name is empty and its path "\"; a child's path is "\" + its name, and
    //     deeper paths continue with "\" and the next name.
    //  2. With `useCachedAnswer` set, the last answer of the process for the same folder id is
    //     reused without an exchange. Only answers with status 200 are kept; a call for another
    //     folder, or after a failed answer, makes its own exchange.
    //  3. `*tree` is written only on success.
    int GetFileInfoTree(const std::wstring& folderId, TreeInfo** tree, bool useCachedAnswer) override;

    // GET /getByPath with "x-openapi-path: <escaped root path + path>".
    //
    // Notes:
    //  1. A path that does not begin with "/" returns 705 without any exchange.
    //  2. When root path + path is exactly "/", this is GetFileInfo of "-1" (the root; `path`
    //     stays as it was).
    //  3. On success `node.path` is the path as given (without the root path).
    //  4. The service answers a path that does not exist with status 300.
    int GetFileInfoByPath(const std::wstring& path, FileNodeInfo& node) override;

    // PUT /create/<parentId>: a folder named `name`, locked ("x-openapi-islock: p") when bit 0
    // of `attributes` is set. Status 200 returns 0 whatever the body; status 200 without a body
    // returns 703 and another status that status, each with its own message.
    int MakeDir(const std::wstring& parentId, const std::wstring& name, std::uint32_t attributes,
                bool force) override;

    // PUT /copy/<itemId>/<targetFolderId>. A file of a size other than 0 first passes
    // CanServerAffordTheSizeOfFile; when that fails, its last response code is returned (902
    // refused, 706 transport failure) and nothing is copied. Status 200 without a body: 703.
    int CopyFileItem(const std::wstring& itemId, const std::wstring& targetFolderId, bool itemIsFolder,
                     std::uint64_t size, bool force) override;

    // PUT /move/<itemId>/<targetFolderId>. Status 200 returns 0, with or without a body.
    int MoveFileItem(const std::wstring& itemId, const std::wstring& targetFolderId, bool force) override;

    // DELETE /delete/<id>. "x-openapi-force" is "true" only for an item type other than
    // "file" with `force` set: a file is never deleted by force.
    int DeleteFileItem(const std::wstring& id, const std::wstring& itemType, bool force) override;

    // PUT /rename/<id> with the new name. For the item type "file" a name that changes the
    // extension returns 704 without any exchange: the new name's last n characters, n counted
    // from its last "." (the whole name and one more without a "."), must equal the old name's
    // last n characters, unless the old name is empty.
    int RenameFileItem(const std::wstring& id, const std::wstring& itemType, const std::wstring& newName,
                       const std::wstring& oldName) override;

    // Makes sure the folder `path` exists, creating the missing levels (the last one with
    // `attribute`), and gives its id.
    //
    // Notes:
    //  1. `created` (may be null) tells whether a level had to be looked for level by level.
    //  2. A level that answers 500 returns 500. A level that can be neither found nor created
    //     returns the result of the step that failed (its second look-up, else its MakeDir) and
    //     leaves `id` unchanged.
    int EnsureYunDirExist(const std::wstring& path, std::wstring& id, bool* created,
                          FileNodeInfo::FileAttribute attribute) override;

    // The item's path from the root ("/" + ancestors' names + "/" + its name; "/" for an item
    // without a parent), one look-up per ancestor. The first look-up that fails returns its
    // result and `path` stays unchanged.
    int GetFileInfoPathFromId(const std::wstring& id, std::wstring& path) override;

    // GET /getLatelyFileChangeTime/<id>: `changeTime` becomes the answer's text as it came.
    int GetLastYunServerFileChangeTimeByItemID(const std::wstring& id, std::wstring& changeTime) override;

    // GET /checkEnoughCapacity with the item type and size: 0 when the server answers 200.
    //
    // Notes:
    //  1. Another status: the body is read as a YunResultMsg and the last message becomes
    //     "httpCode: <status> info: <its context>"; then the last response code is 902 and 902
    //     is returned.
    //  2. A transport failure: the last message "httpCode: <code before> info: <error text>",
    //     then last response code 706; returns 1.
    int CanServerAffordTheSizeOfFile(const std::wstring& itemType, std::uint64_t size) override;

private:
    friend struct vornelyun::CYunFileServiceCalls;
    // The shared GET of the reading operations, "/<word>/<id>": 0 with the answer's body, or
    // the operation's result (703, another status, 1).
    int GetFileInfoString(const std::wstring& word, const std::wstring& id, std::string& body);

protected:
    std::wstring storagePath;
    std::wstring rootPath;
    std::wstring server;
};
