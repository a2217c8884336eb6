/*
 * Implements the part shared by both transfers. It stores the progress callback and updater, and
 * forwards the last response code and message to the file service. It turns libcurl progress
 * figures into a whole percentage for the updater, and delegates escaping to CYunEscape.
 */
#include "transfer/CVornelYunFileTransfer.h"

#include <cmath>

#include "file/VornelYunFileService.h"
#include "internal/CYunEscape.h"

using namespace vornelyun;

// Callback and updater start null; the service is held by address and never deleted here.
CVornelYunFileTransfer::CVornelYunFileTransfer(VornelYunFileService& service)
    : progressFun(nullptr), service(&service), progressUpdater(nullptr) {}

CVornelYunFileTransfer::~CVornelYunFileTransfer() = default;

void CVornelYunFileTransfer::SetProgressFun(VornelYunProgressFun progressFun) {
    this->progressFun = progressFun;
}

void CVornelYunFileTransfer::SetProgressUpdater(ITransferProgress* updater) { progressUpdater = updater; }

std::int32_t CVornelYunFileTransfer::GetLastResponseCode() const { return service->GetLastResponseCode(); }

std::wstring CVornelYunFileTransfer::GetLastErrorMsg() const { return service->GetLastErrorMsg(); }

int CVornelYunFileTransfer::progress_fun(void* data, double downloadTotal, double downloaded,
                                         double uploadTotal, double uploaded) {
    const auto* call = static_cast<const ProgressCall*>(data);
    // Without a ProgressCall or an updater the callback answers 0, which lets the transfer
    // continue.
    if (!call || !call->updater) return 0;
    const double total = call->upload ? uploadTotal : downloadTotal;
    const double done = call->upload ? uploaded : downloaded;
    // Before the total is known (no size declared or received yet) the share is 0, not a
    // division by zero.
    std::int32_t percent = 0;
    // Example: 512 of 2048 bytes gives trunc(25.0) = 25. 1023 of 1024 gives 99, never a rounded-up
    // 100. A done count above the total is clamped to 100.
    if (total > 0 && done > 0) {
        const double share = std::trunc(done / total * 100.0);
        percent = share >= 100.0 ? 100 : static_cast<std::int32_t>(share);
    }
    // The updater's answer goes back to the HTTP client unchanged, so any non-zero answer stops
    // the exchange.
    return call->updater->UpdateProgress(percent, call->speed);
}

std::wstring CVornelYunFileTransfer::EscapeStr(const std::wstring& text) {
    return CYunEscape::EscapeStr(text);
}

std::wstring CVornelYunFileTransfer::EscapeUrl(const std::wstring& address) {
    return CYunEscape::EscapeUrl(address);
}

std::wstring CVornelYunFileTransfer::UnEscapeUrl(const std::wstring& text) {
    return CYunEscape::UnEscapeUrl(text);
}
