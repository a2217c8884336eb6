/*
 * Declares an upload as an abstract interface. An Init overload first sets the source, which is a
 * path or a caller's stream, either whole or from an offset for a size. It also sets the target
 * folder id, the name and the flags. Transfer then runs the upload, and GetLastResponseCode reads
 * the code it left behind.
 */
#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

class InputYunStream;

// An upload of a file or stream into a drive folder.
class VORNELYUN_API IUploadYunFileTransfer {
public:
    virtual void Init(const std::wstring& filePath, const std::wstring& parentId, const std::wstring& name,
                      std::uint32_t flags, bool force) = 0;
    virtual void Init(const std::wstring& filePath, std::int32_t offset, std::int32_t size,
                      const std::wstring& parentId, const std::wstring& name, std::uint32_t flags) = 0;
    virtual void Init(InputYunStream* stream, const std::wstring& parentId, const std::wstring& name,
                      std::uint32_t flags, bool force) = 0;
    virtual void Init(InputYunStream* stream, std::int32_t offset, std::int32_t size,
                      const std::wstring& parentId, const std::wstring& name, std::uint32_t flags) = 0;
    virtual int Transfer() = 0;
    virtual std::int32_t GetLastResponseCode() const = 0;
    // Public and virtual, so an upload may be deleted through this interface.
    virtual ~IUploadYunFileTransfer();
};
