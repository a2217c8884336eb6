#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

class IVornelYunService;

// Login context of the cloud drive: the server address, the bearer token and the client's
// computer name that every bound service sends.
//
// Notes:
//  1. Every operation performs one blocking HTTP exchange on the calling thread with a fresh
//     handle and reports an integer result (0 success, an HTTP status other than 200 as it
//     came, 1 for a transport failure, 703 for status 200 without a body).
//  2. Services bound with InitYunService read the token and computer name at each request, so a
//     later Login applies to them all. This object must outlive every service bound to it.
//  3. Copies carry every member.
class VORNELYUN_API VornelYunOS {
public:
    // Login context for the storage server of the settings (storage_server).
    VornelYunOS();
    // Login context for `server` (scheme, host and port, e.g. "http://127.0.0.1:8080"; used as
    // the start of every URL; without a scheme http applies). No token, no computer name,
    // httpCode 0. Initialises the HTTP library for the process if that has not happened yet.
    explicit VornelYunOS(const std::wstring& server);
    VornelYunOS(const VornelYunOS& other);
    VornelYunOS& operator=(const VornelYunOS& other);
    // Releases the texts only; the HTTP library stays initialised.
    ~VornelYunOS();

    // Obtains a token for `userName` and `password` and keeps it with `computerName`.
    //
    // Notes:
    //  1. The password travels RSA-encrypted under the account key of the settings. Without a
    //     usable key (account_rsa_modulus / account_rsa_exponent) the call returns 1 before any
    //     exchange.
    //  2. The exchange is limited to 5 seconds in total.
    //  3. Returns 0 with the token and computer name stored; the HTTP status when it is not 200;
    //     703 for status 200 without a body; 1 for a transport failure. On failure the token and
    //     computer name keep their values.
    //  4. A user name or computer name holding CR, LF or NUL could inject header lines: the call
    //     returns 1 without any exchange.
    int Login(const std::wstring& userName, const std::wstring& password, const std::wstring& computerName);

    // Checks that the server accepts the current token; stores the answer's status in httpCode.
    // True only for status 200. A transport failure (no connection, timeout, a refused header
    // value) gives false and leaves httpCode unchanged: a check that could not be made is not a
    // success.
    bool ConnectToServer();

    // Stores a token obtained elsewhere and the computer name, as given, without any exchange.
    void SetAccessToken(const std::wstring& token, const std::wstring& computerName);

    // Binds `service` to this context (its InitService with this object); returns its result.
    bool InitYunService(IVornelYunService& service);

    // The stored server address, token and computer name.
    std::wstring GetServer() const;
    std::wstring GetToken() const;
    std::wstring GetComputerName_yun() const;
    // HTTP status of the last ConnectToServer exchange; 0 before any.
    std::int32_t GetHttpCode() const;

protected:
    std::wstring server;
    std::wstring token;
    std::wstring computerName;
    std::int32_t httpCode;

private:
    // libcurl's global initialisation, once per process.
    void Initialize();
    // libcurl's global cleanup; no public path calls it.
    void UnInitialize();
};
