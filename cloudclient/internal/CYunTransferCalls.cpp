/*
 * Shared helpers for upload and download exchanges. AttachProgress forwards a request's progress,
 * plus the current direction's speed, to CVornelYunFileTransfer::progress_fun.
 * RecordTransportFailure writes a transport failure onto a file service and picks the result code.
 */
#include "internal/CYunTransferCalls.h"

#include "file/VornelYunFileService.h"
#include "internal/CYunRequest.h"
#include "internal/YunProtocol.h"
#include "platform/TextCodec.h"

namespace vornelyun {

void CYunTransferCalls::AttachProgress(CYunRequest& request, ITransferProgress* updater,
                                       CVornelYunFileTransfer::ProgressCall& call, bool upload) {
    if (!updater) return;
    call.updater = updater;
    call.upload = upload;
    call.speed = 0;
    // The lambda captures `call` by reference, so `call` must stay alive until Perform returns.
    // The speed is stored in `call` before `&call` is handed on. A result other than 0 from
    // progress_fun stops the exchange.
    request.SetProgressFunction([&call](const CYunRequest::Progress& p) {
        call.speed = call.upload ? p.uploadSpeed : p.downloadSpeed;
        return CVornelYunFileTransfer::progress_fun(&call, p.downloadTotal, p.downloaded, p.uploadTotal,
                                                    p.uploaded);
    });
}

int CYunTransferCalls::RecordTransportFailure(VornelYunFileService& service, const CYunExchange& exchange) {
    service.SetErrorMsgString(platform::AnsiToWide(exchange.errorText));
    service.SetReponseRetCode(kResultTransportFailureCode);
    // A progress stop is reported as 707 so that callers can tell it apart from other transport
    // failures, which give 1.
    return exchange.abortedByProgress ? kResultStoppedByProgress : kResultTransportFailure;
}

}  // namespace vornelyun
