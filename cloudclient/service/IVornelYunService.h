#pragma once
#include "session/VornelYunExport.h"

class VornelYunOS;

// A service of the cloud client that can be bound to a login context.
class VORNELYUN_API IVornelYunService {
public:
    virtual ~IVornelYunService();
    // Binds the service to `yunOS` (not owned; it must outlive the service). Returns true when
    // the service accepted it.
    virtual bool InitService(VornelYunOS* yunOS) = 0;
};
