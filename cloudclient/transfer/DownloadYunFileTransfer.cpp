#include "transfer/DownloadYunFileTransfer.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "file/VornelYunFileService.h"
#include "internal/CYunEscape.h"
#include "internal/CYunRequest.h"
#include "internal/CYunTransferCalls.h"
#include "internal/YunProtocol.h"
#include "platform/TextCodec.h"
#include "transfer/OFileStream.h"

using namespace vornelyun;

namespace {

constexpr const wchar_t* kWriteMode = L"wb";
constexpr std::int32_t kWholeItemEnd = -1;

std::filesystem::path FsPath(const std::wstring& path) {
    return std::filesystem::u8path(platform::WideToAnsi(path));
}

}  // namespace

DownloadYunFileTransfer::DownloadYunFileTransfer(VornelYunFileService& service)
    : CVornelYunFileTransfer(service),
      stream(nullptr),
      from(0),
      to(kWholeItemEnd),
      ownsStream(false),
      timeLimit(0) {}

DownloadYunFileTransfer::~DownloadYunFileTransfer() { ReplaceStream(nullptr, false); }

bool DownloadYunFileTransfer::SettleScratchFile(bool keep) {
    const bool complete = stream && static_cast<OFileStream*>(stream)->Close();
    ReplaceStream(nullptr, false);
    std::error_code error;
    if (keep && complete) {
        // The target is the empty file Init made. Renaming over an existing file makes the file
        // system write the whole new body out at once, in this call; it was never more than a
        // placeholder, so it goes first.
        ::unlink(FsPath(targetPath_).c_str());
        std::filesystem::rename(FsPath(scratchPath_), FsPath(targetPath_), error);
        if (!error) return true;
    }
    std::filesystem::remove(FsPath(scratchPath_), error);
    return !keep;
}

void DownloadYunFileTransfer::ReplaceStream(OutputYunStream* replacement, bool owned) {
    if (ownsStream) delete stream;
    stream = replacement;
    ownsStream = owned;
}

void DownloadYunFileTransfer::Init(const std::wstring& filePath, const std::wstring& address,
                                   std::int32_t from, std::int32_t to, std::int32_t timeLimit) {
    // The previous stream is closed before the file is opened again (it may be the same file).
    ReplaceStream(nullptr, false);
    // The target is created or emptied now, as callers expect; the body itself goes to the
    // scratch file of each Transfer, so that a broken download never leaves part of a body
    // under the target's name.
    { OFileStream target(filePath, kWriteMode); }
    targetPath_ = filePath;
    scratchPath_ = filePath + L".part-" + std::to_wstring(::getpid()) + L"-" +
                   std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
    this->address = address;
    this->from = from;
    this->to = to;
    this->timeLimit = timeLimit;
}

void DownloadYunFileTransfer::Init(const std::wstring& filePath, const std::wstring& address,
                                   std::int32_t timeLimit) {
    Init(filePath, address, 0, kWholeItemEnd, timeLimit);
}

void DownloadYunFileTransfer::Init(OutputYunStream* stream, const std::wstring& address,
                                   std::int32_t timeLimit) {
    Init(stream, address, 0, kWholeItemEnd, timeLimit);
}

void DownloadYunFileTransfer::Init(OutputYunStream* stream, const std::wstring& address, std::int32_t from,
                                   std::int32_t to, std::int32_t timeLimit) {
    ReplaceStream(stream, false);
    targetPath_.clear();
    scratchPath_.clear();
    this->address = address;
    this->from = from;
    this->to = to;
    this->timeLimit = timeLimit;
}

std::int32_t DownloadYunFileTransfer::GetLastResponseCode() const { return service->GetLastResponseCode(); }

int DownloadYunFileTransfer::Transfer() {
    const bool intoFile = !targetPath_.empty();
    if (intoFile) ReplaceStream(new OFileStream(scratchPath_, kWriteMode), true);
    CYunRequest request(CYunEscape::EscapeUrl(address));
    request.UseGet();
    if (timeLimit > 0) request.SetTotalTimeout(timeLimit);
    // Without a stream the data has nowhere to go: a sink that takes nothing fails the transfer
    // instead of reporting a download that kept nothing as a success.
    const YunWriteTrait sink = stream ? stream->GetOTrait() : YunWriteTrait();
    request.SetDownloadSink([&sink](char* data, std::size_t size, std::size_t count) -> std::size_t {
        return sink ? sink(data, size, count) : 0;
    });
    ProgressCall call;
    CYunTransferCalls::AttachProgress(request, progressUpdater, call, false);

    const CYunExchange exchange = request.Perform();
    const bool complete = !exchange.TransportFailed() && exchange.status == kHttpOk;
    if (intoFile && !SettleScratchFile(complete)) {
        // The body arrived but could not be kept (its last bytes did not fit on the disk, the
        // scratch file could not be moved): a failure like a sink that refused the data.
        service->SetErrorMsgString(L"the downloaded file could not be written");
        service->SetReponseRetCode(kResultTransportFailureCode);
        return kResultTransportFailure;
    }
    if (exchange.TransportFailed()) return CYunTransferCalls::RecordTransportFailure(*service, exchange);
    service->SetReponseRetCode(static_cast<std::int32_t>(exchange.status));
    return exchange.status == kHttpOk ? kResultSuccess : static_cast<int>(exchange.status);
}
