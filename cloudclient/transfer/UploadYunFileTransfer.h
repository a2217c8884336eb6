#pragma once
#include <cstdint>
#include <string>

#include "transfer/CVornelYunFileTransfer.h"
#include "transfer/IUploadYunFileTransfer.h"

// Uploads a file or a stream as a new file into a drive folder (PUT .../create/<parent id>).
//
// Notes:
//  1. Transfer first asks the service whether the server can afford the size
//     (CanServerAffordTheSizeOfFile); when not, it returns the service's last response code
//     (902 refused, 706 transport failure) without uploading.
//  2. The body streams from the source in the HTTP client's chunks: exactly `size` bytes are
//     sent and declared ("x-openapi-size" and the request's length). A source that ends early
//     fails the transfer as a transport failure.
//  3. Results: 0 for status 200; another status as it came (message with the answer's body);
//     707 when the progress updater stopped it; 1 for a transport failure (last response code
//     706, message with the error text). Uploads have no total time limit; a transfer that
//     moves less than 1 byte per second for the settings' low_speed_time is aborted.
//  4. A file that cannot be opened uploads an empty body with declared size 0.
//  5. The Init overloads without a force argument leave force as it was: "false" unless an
//     earlier Init set it.
class VORNELYUN_API UploadYunFileTransfer : public IUploadYunFileTransfer, public CVornelYunFileTransfer {
public:
    explicit UploadYunFileTransfer(VornelYunFileService& service);
    // Deletes the stream when the last Init created it.
    ~UploadYunFileTransfer() override;

    // The whole file at `filePath`; size = the file's length.
    void Init(const std::wstring& filePath, const std::wstring& parentId, const std::wstring& name,
              std::uint32_t flags, bool force) override;
    // `size` bytes of the file at `filePath` from byte `offset` on.
    void Init(const std::wstring& filePath, std::int32_t offset, std::int32_t size,
              const std::wstring& parentId, const std::wstring& name, std::uint32_t flags) override;
    // The caller's stream from its current position; size = a MemoryStream's length or an
    // IFileStream's Size (0 for a null stream or another kind).
    void Init(InputYunStream* stream, const std::wstring& parentId, const std::wstring& name,
              std::uint32_t flags, bool force) override;
    // `size` bytes of the caller's stream from its current position (`offset` is kept for the
    // caller; the stream is where the caller put it).
    void Init(InputYunStream* stream, std::int32_t offset, std::int32_t size, const std::wstring& parentId,
              const std::wstring& name, std::uint32_t flags) override;

    int Transfer() override;
    std::int32_t GetLastResponseCode() const override;

protected:
    InputYunStream* stream;
    std::int32_t offset;
    std::int32_t size;
    std::wstring parentId;
    std::wstring name;
    std::uint32_t flags;
    bool force;
    bool ownsStream;

private:
    void ReplaceStream(InputYunStream* replacement, bool owned);
};
