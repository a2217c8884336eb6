#pragma once
#include "session/VornelYunExport.h"

// A progress function of the HTTP client's form: (data, download total, downloaded, upload
// total, uploaded) -> 0 to go on.
using VornelYunProgressFun = int (*)(void*, double, double, double, double);

// An upload or download.
class VORNELYUN_API IVornelYunFileTransfer {
public:
    virtual ~IVornelYunFileTransfer();
    // Stores `progressFun`. Kept for callers of the older interface; no transfer calls it (use
    // an ITransferProgress, CVornelYunFileTransfer::SetProgressUpdater).
    virtual void SetProgressFun(VornelYunProgressFun progressFun) = 0;
    // Runs the transfer on the calling thread; 0 on success or a result code.
    virtual int Transfer() = 0;
};
