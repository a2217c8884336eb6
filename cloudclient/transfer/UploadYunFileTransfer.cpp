/*
 * Implements the upload. Each Init stores a source stream, owning it only when it opened the file
 * itself, plus offset, size, parent id, name, flags and, in two overloads, force. Transfer refuses
 * a negative size and asks the service whether the server can take the file. It then builds an
 * authorised create request whose headers declare type, name, size, lock and force. It streams
 * size bytes from the source with progress attached, and turns the exchange into a result code
 * that it also records on the service.
 */
#include "transfer/UploadYunFileTransfer.h"

#include <algorithm>
#include <cstdint>

#include "file/VornelYunFileService.h"
#include "internal/CYunAuthorisation.h"
#include "internal/CYunEscape.h"
#include "internal/CYunRequest.h"
#include "internal/CYunTransferCalls.h"
#include "internal/YunProtocol.h"
#include "transfer/IFileStream.h"
#include "transfer/MemoryStream.h"

using namespace vornelyun;

namespace {

constexpr const wchar_t* kReadMode = L"rb";
constexpr const char* kSizeTooLarge = "file too large for the drive's 32-bit size (2 GiB or more)";

}  // namespace

UploadYunFileTransfer::UploadYunFileTransfer(VornelYunFileService& service)
    : CVornelYunFileTransfer(service),
      stream(nullptr),
      offset(0),
      size(0),
      flags(0),
      force(false),
      ownsStream(false) {}

UploadYunFileTransfer::~UploadYunFileTransfer() { ReplaceStream(nullptr, false); }

// Deletes the previous stream only when an Init opened it; streams a caller passed stay the
// caller's.
void UploadYunFileTransfer::ReplaceStream(InputYunStream* replacement, bool owned) {
    if (ownsStream) delete stream;
    stream = replacement;
    ownsStream = owned;
}

void UploadYunFileTransfer::Init(const std::wstring& filePath, const std::wstring& parentId,
                                 const std::wstring& name, std::uint32_t flags, bool force) {
    auto* file = new IFileStream(filePath, kReadMode);
    ReplaceStream(file, true);
    this->offset = 0;
    this->size = file->Size();
    this->parentId = parentId;
    this->name = name;
    this->flags = flags;
    this->force = force;
}

void UploadYunFileTransfer::Init(const std::wstring& filePath, std::int32_t offset, std::int32_t size,
                                 const std::wstring& parentId, const std::wstring& name,
                                 std::uint32_t flags) {
    auto* file = new IFileStream(filePath, kReadMode);
    // The part starts at `offset`: reading from the start would send the wrong bytes.
    file->Seek(offset);
    ReplaceStream(file, true);
    this->offset = offset;
    this->size = size;
    this->parentId = parentId;
    this->name = name;
    this->flags = flags;
}

void UploadYunFileTransfer::Init(InputYunStream* stream, const std::wstring& parentId,
                                 const std::wstring& name, std::uint32_t flags, bool force) {
    ReplaceStream(stream, false);
    this->offset = 0;
    this->size = 0;
    // Only these two kinds can report a length. A length above INT32_MAX (2147483647) bytes gives
    // -1, which Transfer refuses.
    if (auto* memory = dynamic_cast<MemoryStream*>(stream)) {
        const std::size_t length = memory->length();
        this->size = length > static_cast<std::size_t>(INT32_MAX) ? -1 : static_cast<std::int32_t>(length);
    } else if (auto* file = dynamic_cast<IFileStream*>(stream)) {
        this->size = file->Size();
    }
    this->parentId = parentId;
    this->name = name;
    this->flags = flags;
    this->force = force;
}

void UploadYunFileTransfer::Init(InputYunStream* stream, std::int32_t offset, std::int32_t size,
                                 const std::wstring& parentId, const std::wstring& name,
                                 std::uint32_t flags) {
    ReplaceStream(stream, false);
    this->offset = offset;
    this->size = size;
    this->parentId = parentId;
    this->name = name;
    this->flags = flags;
}

// The service holds the code, and every path through Transfer records one there.
std::int32_t UploadYunFileTransfer::GetLastResponseCode() const { return service->GetLastResponseCode(); }

int UploadYunFileTransfer::Transfer() {
    // Also catches a negative size passed to Init. Checking here keeps it out of the size header
    // and out of the uint64 cast below, where -1 would become 18446744073709551615.
    if (size < 0) {
        // Nothing the drive's size fields can carry: refused before any exchange.
        CYunExchange refused;
        refused.refused = true;
        refused.errorText = kSizeTooLarge;
        return CYunTransferCalls::RecordTransportFailure(*service, refused);
    }
    if (service->CanServerAffordTheSizeOfFile(kTypeFile, static_cast<std::uint64_t>(size)) != kResultSuccess)
        return service->GetLastResponseCode();

    // parentId is escaped because it becomes one segment of the URL path.
    CYunRequest request(service->GetServer() + L"/" + service->GetStoragePath() + L"/create/" +
                        CYunEscape::EscapePathSegment(parentId));
    request.AddHeader(kHeaderType, kTypeFile);
    request.AddHeader(kHeaderName, CYunEscape::EscapeStr(name));
    request.AddHeader(kHeaderSize, std::to_wstring(size));
    request.AddHeader(kHeaderIsLock, L"n");
    request.AddHeader(kHeaderForce, force ? L"true" : L"false");
    CYunAuthorisation{service->GetToken(), service->GetComputerName_yun()}.Authorise(request);

    // The request sends exactly `size` bytes from the source, however much more it holds.
    const YunReadTrait source = stream ? stream->GetITrait() : YunReadTrait();
    request.SetUploadBody(
        [&source](char* buffer, std::size_t itemSize, std::size_t count) -> std::size_t {
            return source ? source(buffer, itemSize, count) : 0;
        },
        size);
    ProgressCall call;
    CYunTransferCalls::AttachProgress(request, progressUpdater, call, true);

    const CYunExchange exchange = request.Perform();
    // Checked before the status: a transport failure is recorded through RecordTransportFailure
    // and its status is not used.
    if (exchange.TransportFailed()) return CYunTransferCalls::RecordTransportFailure(*service, exchange);
    service->SetReponseRetCode(static_cast<std::int32_t>(exchange.status));
    if (exchange.status == kHttpOk) return kResultSuccess;
    service->SetErrorMsgString(exchange.BodyText());
    return static_cast<int>(exchange.status);
}
