#pragma once
#include <cstdint>
#include <string>

#include "service/IVornelYunService.h"
#include "session/VornelYunExport.h"

namespace curlpp {
class Easy;
}

// Base of the cloud client's services: binds to a login context, gives the server, token and
// computer name for requests, and keeps the outcome of the service's last request.
//
// Notes:
//  1. A new service reports last response code 200 and the message "一切正常".
//  2. The last response code is an HTTP status, or a library code (706 after a transport
//     failure of the file service, 902 after a refused capacity check).
//  3. Binding (VornelYunOS::InitYunService) is a precondition of every request. An unbound
//     service answers empty texts for server, token and computer name.
//  4. Copies share the login context.
class VORNELYUN_API CVornelYunService : public IVornelYunService {
public:
    CVornelYunService();
    CVornelYunService(const CVornelYunService& other);
    CVornelYunService& operator=(const CVornelYunService& other);
    ~CVornelYunService() override;

    // Stores `yunOS` (not owned); returns true.
    bool InitService(VornelYunOS* yunOS) override;
    // The login context's server (services with a server of their own replace this).
    virtual std::wstring GetServer() const;
    // The login context's current token and computer name.
    virtual std::wstring GetToken() const;
    virtual std::wstring GetComputerName_yun() const;

    // Reads the HTTP status of `request` (after its perform) into the last response code
    // (0 when it has none).
    void SetResponseCode(curlpp::Easy& request);
    // Stores `code` as the last response code.
    void SetReponseRetCode(std::int32_t code);
    std::int32_t GetLastResponseCode() const;
    // True when the last response code is 200.
    bool RequestSucceed() const;
    // The last message becomes "httpCode: <last response code> info: <text>". Returns 0.
    int SetErrorMsgString(const std::wstring& text);
    std::wstring GetLastErrorMsg() const;

protected:
    VornelYunOS* yunOS;
    std::int32_t lastResponseCode;
    std::wstring lastErrorMsg;
};
