#pragma once
#include <string>

#include "account/YunAccountInfo.h"
#include "service/CVornelYunService.h"
#include "session/VornelYunExport.h"

// Reads the logged-in user's account record from the account service.
class VORNELYUN_API VornelYunUserAccountService : public CVornelYunService {
public:
    // The account server of the settings (account_server), path "openapi/account/userService".
    VornelYunUserAccountService();
    // `server` as the account server, path "openapi/account/userService".
    explicit VornelYunUserAccountService(const std::wstring& server);
    VornelYunUserAccountService(const std::wstring& server, const std::wstring& servicePath);
    VornelYunUserAccountService(const VornelYunUserAccountService& other);
    VornelYunUserAccountService& operator=(const VornelYunUserAccountService& other);
    ~VornelYunUserAccountService() override;

    // This service's own server address.
    std::wstring GetServer() const override;

    // Fills `info` with the account record of the bound context's token.
    //
    // Notes:
    //  1. GET server/servicePath with "Authorization: Bearer <token>" and
    //     "x-openapi-computername: <computer name>".
    //  2. Returns 0 with all six members assigned at once; on any failure `info` is unchanged.
    //  3. An answer without a body returns 703 and leaves the last response code as it was.
    //  4. Another status than 200 is stored as the last response code, the message becomes
    //     "httpCode: <status> info: <body>", and the status is returned.
    //  5. Status 200 with a body that is not the expected JSON object returns 700 (no message):
    //     every member must be a JSON text (absent or null counts as empty).
    //  6. Capacities are decimal texts: leading blanks skipped, an optional sign, the digits up to
    //     the first other character, 0 without digits. A negative value gives 0 (a capacity
    //     is never below zero); values beyond the 64-bit range saturate.
    //  7. A transport failure (no connection, timeout, a token or computer name holding a line
    //     break) returns 1 and records neither code nor message.
    int GetAccountInfo(YunAccountInfo& info);

    // Accepted for compatibility: both return 0 and change nothing.
    int SetUsername(const std::wstring& username);
    int SetPassword(const std::wstring& password);

protected:
    std::wstring servicePath;
    std::wstring server;
};
