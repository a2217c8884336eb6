/*
 * Declares the storage service as an abstract interface, so callers can hold any implementation
 * through one pointer. Each operation takes ids or paths as wide texts, fills its output
 * parameters, and returns 0 or a result code. The last response code is read afterwards through
 * GetLastResponseCode.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/FileNodeInfo.h"
#include "file/TreeInfo.h"
#include "session/VornelYunExport.h"

// The operations of the drive's storage service. Every operation returns 0 on success or a
// result code (see VornelYunInterface.h); VornelYunFileService documents each one.
class VORNELYUN_API IVornelYunFileService {
public:
    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~IVornelYunFileService();
    virtual int GetFileInfo(const std::wstring& id, FileNodeInfo& node) = 0;
    virtual int GetFileInfoList(const std::wstring& folderId, std::vector<FileNodeInfo>& nodes) = 0;
    // The answer comes back as a pointer through `tree`. The benchmark frees any non-null answer
    // with ReleaseTreeInfo, whatever the result.
    virtual int GetFileInfoTree(const std::wstring& folderId, TreeInfo** tree, bool useCachedAnswer) = 0;
    virtual int GetFileInfoByPath(const std::wstring& path, FileNodeInfo& node) = 0;
    virtual int MakeDir(const std::wstring& parentId, const std::wstring& name, std::uint32_t attributes,
                        bool force) = 0;
    // The benchmark passes two folder ids, itemIsFolder true and size 0, and treats a non-zero
    // result as a refusal.
    virtual int CopyFileItem(const std::wstring& itemId, const std::wstring& targetFolderId,
                             bool itemIsFolder, std::uint64_t size, bool force) = 0;
    virtual int MoveFileItem(const std::wstring& itemId, const std::wstring& targetFolderId, bool force) = 0;
    virtual int DeleteFileItem(const std::wstring& id, const std::wstring& itemType, bool force) = 0;
    virtual int RenameFileItem(const std::wstring& id, const std::wstring& itemType,
                               const std::wstring& newName, const std::wstring& oldName) = 0;
    virtual std::wstring GetStoragePath() const = 0;
    virtual std::int32_t GetLastResponseCode() const = 0;
    // `created` may be null, as the benchmark passes it. The benchmark copies into the returned
    // `id`, so `id` is used as the id of the folder the path names.
    virtual int EnsureYunDirExist(const std::wstring& path, std::wstring& id, bool* created,
                                  FileNodeInfo::FileAttribute attribute) = 0;
    virtual int GetFileInfoPathFromId(const std::wstring& id, std::wstring& path) = 0;
    virtual int GetLastYunServerFileChangeTimeByItemID(const std::wstring& id, std::wstring& changeTime) = 0;
    virtual int CanServerAffordTheSizeOfFile(const std::wstring& itemType, std::uint64_t size) = 0;
};
