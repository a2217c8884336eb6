#include "transfer/DownloadYunFileTransfer.h"

#include "file/VornelYunFileService.h"
#include "internal/CYunEscape.h"
#include "internal/CYunRequest.h"
#include "internal/CYunTransferCalls.h"
#include "internal/YunProtocol.h"
#include "transfer/OFileStream.h"

using namespace vornelyun;

namespace {

constexpr const wchar_t* kWriteMode = L"wb";
constexpr std::int32_t kWholeItemEnd = -1;

}  // namespace

DownloadYunFileTransfer::DownloadYunFileTransfer(VornelYunFileService& service)
    : CVornelYunFileTransfer(service),
      stream(nullptr),
      from(0),
      to(kWholeItemEnd),
      ownsStream(false),
      timeLimit(0) {}

DownloadYunFileTransfer::~DownloadYunFileTransfer() { ReplaceStream(nullptr, false); }

void DownloadYunFileTransfer::ReplaceStream(OutputYunStream* replacement, bool owned) {
    if (ownsStream) delete stream;
    stream = replacement;
    ownsStream = owned;
}

void DownloadYunFileTransfer::Init(const std::wstring& filePath, const std::wstring& address,
                                   std::int32_t from, std::int32_t to, std::int32_t timeLimit) {
    // The previous stream is closed before the file is opened again (it may be the same file).
    ReplaceStream(nullptr, false);
    ReplaceStream(new OFileStream(filePath, kWriteMode), true);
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
    this->address = address;
    this->from = from;
    this->to = to;
    this->timeLimit = timeLimit;
}

std::int32_t DownloadYunFileTransfer::GetLastResponseCode() const { return service->GetLastResponseCode(); }

int DownloadYunFileTransfer::Transfer() {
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
    if (exchange.TransportFailed()) return CYunTransferCalls::RecordTransportFailure(*service, exchange);
    service->SetReponseRetCode(static_cast<std::int32_t>(exchange.status));
    return exchange.status == kHttpOk ? kResultSuccess : static_cast<int>(exchange.status);
}
