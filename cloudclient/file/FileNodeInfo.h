#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

// One item of the drive (file or folder) as the storage service describes it.
class VORNELYUN_API FileNodeInfo {
public:
    // Bit set of `attributes`. Only bit 0 has a meaning on the wire.
    enum FileAttribute : std::uint32_t { Normal = 0, Locked = 1 };

    // fileType "file", every other member empty or 0.
    FileNodeInfo();

    // Item kind as the server names it: "file" or "folder".
    std::wstring fileType;
    std::wstring name;
    // The local path text: the looked-up path (GetFileInfoByPath) or the tree path
    // (GetFileInfoTree, backslash-separated); never sent.
    std::wstring path;
    // Server id; "-1" is the root folder.
    std::wstring id;
    // Size in bytes.
    std::uint64_t length;
    // FileAttribute bits; Locked unless the server says "isLock": "n".
    std::uint32_t attributes;
    // Content digest text as the server gives it.
    std::wstring md5;
    // Last change as a Windows file time: 100 ns intervals since 1601-01-01 UTC, whole seconds.
    std::uint64_t updateTime;
    // Download address of the item (for DownloadYunFileTransfer).
    std::wstring url;
    // Id of the containing folder.
    std::wstring parentId;
};
