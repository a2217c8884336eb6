#pragma once
#include <cstdint>
#include <string>

#include "transfer/CVornelYunFileTransfer.h"
#include "transfer/IDownloadYunFileTransfer.h"

// Downloads an item's address (FileNodeInfo::url) into a file or a stream.
//
// Notes:
//  1. The URL is the address with the part after its last "/" escaped (EscapeUrl). No header
//     is sent: the address itself carries the right to read the item.
//  2. The body of an answer with status 200 streams into the sink chunk by chunk; the body of
//     any other answer does not touch the sink.
//  3. Results: 0 for status 200; another status as it came; 707 when the progress updater
//     stopped it; 1 for a transport failure (last response code 706, message with the error
//     text), including a sink that cannot take the data (a file that did not open, a full
//     disk).
//  4. `timeLimit` is the total limit in seconds (0 or less: none); a transfer that moves less
//     than 1 byte per second for the settings' low_speed_time is aborted.
//  5. `from` and `to` are kept for the caller; the whole item is fetched.
//  6. Into a file, the body goes to a scratch file beside it that replaces the file only once
//     the whole body has arrived with status 200; on any failure the scratch file is removed,
//     so the file never holds part of a body (it stays as Init left it: empty).
class VORNELYUN_API DownloadYunFileTransfer : public IDownloadYunFileTransfer, public CVornelYunFileTransfer {
public:
    explicit DownloadYunFileTransfer(VornelYunFileService& service);
    // Deletes the stream when the last Init created it.
    ~DownloadYunFileTransfer() override;

    // Into the file at `filePath`, created or truncated now ("wb"); see note 6.
    void Init(const std::wstring& filePath, const std::wstring& address, std::int32_t from, std::int32_t to,
              std::int32_t timeLimit) override;
    void Init(const std::wstring& filePath, const std::wstring& address, std::int32_t timeLimit) override;
    // Into the caller's stream.
    void Init(OutputYunStream* stream, const std::wstring& address, std::int32_t timeLimit) override;
    void Init(OutputYunStream* stream, const std::wstring& address, std::int32_t from, std::int32_t to,
              std::int32_t timeLimit) override;

    int Transfer() override;
    std::int32_t GetLastResponseCode() const override;

protected:
    OutputYunStream* stream;
    std::int32_t from;
    std::int32_t to;
    std::wstring address;
    bool ownsStream;
    std::int32_t timeLimit;

private:
    void ReplaceStream(OutputYunStream* replacement, bool owned);
    // Moves the finished scratch file over the target (success) or removes it; false when the
    // scratch file could not be completed or moved.
    bool SettleScratchFile(bool keep);

    // The target of a download into a file; empty for a caller's stream.
    std::wstring targetPath_;
    std::wstring scratchPath_;
};
