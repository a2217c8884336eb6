#pragma once
#include "transfer/CVornelYunFileTransfer.h"

class VornelYunFileService;

namespace vornelyun {

struct CYunExchange;
class CYunRequest;

// What uploads and downloads share around their exchange.
class CYunTransferCalls {
public:
    // Reports the progress of `request` to `updater` (nothing when null) through
    // CVornelYunFileTransfer::progress_fun. `call` must outlive the request's perform.
    static void AttachProgress(CYunRequest& request, ITransferProgress* updater,
                               CVornelYunFileTransfer::ProgressCall& call, bool upload);
    // Records a transport failure on `service`: the message with the error text, then 706.
    // Returns 707 when the progress updater stopped the transfer, else 1.
    static int RecordTransportFailure(VornelYunFileService& service, const CYunExchange& exchange);
};

}  // namespace vornelyun
