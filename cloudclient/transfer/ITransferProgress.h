#pragma once
#include <cstdint>

#include "session/VornelYunExport.h"

// Receives the progress of a running upload or download, on the thread that runs it.
class VORNELYUN_API ITransferProgress {
public:
    // `percent`: bytes done of the total, 0 to 100, truncated; 0 while the total is not known
    // yet. `speed`: the current transfer speed in bytes per second. A result other than 0 stops
    // the transfer (its Transfer returns 707).
    virtual int UpdateProgress(std::int32_t percent, double speed) = 0;

protected:
    // Not deleted through this interface.
    ~ITransferProgress() = default;
};
