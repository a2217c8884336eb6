/*
 * Implements the login context. Construction initialises the HTTP library. Login trades an
 * RSA-encrypted password for a token, and ConnectToServer checks that token. The getters pass the
 * server, token and computer name on to bound services. Each exchange builds a fresh CYunRequest
 * from the server address and a protocol path, then maps the outcome to the library's result
 * codes.
 */
#include "session/VornelYunOS.h"

#include "internal/CYunAuthorisation.h"
#include "internal/CYunRequest.h"
#include "internal/CYunSettings.h"
#include "internal/Crypter.h"
#include "internal/YunProtocol.h"
#include "platform/TextCodec.h"
#include "service/IVornelYunService.h"

using namespace vornelyun;

// The server is copied from the settings at construction, so a later settings change does not move
// an existing context.
VornelYunOS::VornelYunOS() : VornelYunOS(CYunSettings::Current().storageServer) {}

VornelYunOS::VornelYunOS(const std::wstring& server) : server(server), httpCode(0) { Initialize(); }

VornelYunOS::VornelYunOS(const VornelYunOS& other) = default;

VornelYunOS& VornelYunOS::operator=(const VornelYunOS& other) = default;

VornelYunOS::~VornelYunOS() = default;

int VornelYunOS::Login(const std::wstring& userName, const std::wstring& password,
                       const std::wstring& computerName) {
    // The computer name is not sent here but by every later request; refuse it now rather than
    // keep a value that could inject header lines.
    if (!CYunRequest::IsSafeHeaderValue(computerName)) return kResultTransportFailure;

    // One settings copy supplies both the account key and the login timeout, so they come from the
    // same snapshot.
    const CYunSettings settings = CYunSettings::Current();
    const Crypter crypter(settings.rsaModulusHex, settings.rsaExponentHex);
    std::string encryptedPassword;
    // No account key configured (or not usable): no exchange, reported like a transport failure.
    if (!crypter.EncryptPassword(password, encryptedPassword)) return kResultTransportFailure;

    CYunRequest request(server + L"/" + kLoginPath);
    request.AddHeader(kHeaderUserName, userName);
    request.AddHeader(kHeaderPassword, platform::AnsiToWide(encryptedPassword));
    request.UseGet();
    request.SetTotalTimeout(settings.loginTimeoutSeconds);
    // Checks run transport first, then status, then body, so a non-200 answer returns its status
    // even when it carries no body.
    const CYunExchange exchange = request.Perform();
    if (exchange.TransportFailed()) return kResultTransportFailure;
    if (exchange.status != kHttpOk) return static_cast<int>(exchange.status);
    if (exchange.body.IsAbsent()) return kResultNoBody;
    // Token and computer name are written only here, after every check passed, so each failure
    // path leaves both with their previous values.
    token = exchange.BodyText();
    this->computerName = computerName;
    return kResultSuccess;
}

bool VornelYunOS::ConnectToServer() {
    CYunRequest request(server + L"/" + kAccountServicePath);
    // The request carries the stored token and computer name; with an empty token the server
    // decides the status.
    CYunAuthorisation{token, computerName}.Authorise(request, CYunAuthorisation::Order::TokenFirst);
    const CYunExchange exchange = request.Perform();
    if (exchange.TransportFailed()) return false;
    // httpCode is written only after an exchange that completed, so a transport failure keeps the
    // previous status.
    httpCode = static_cast<std::int32_t>(exchange.status);
    return exchange.status == kHttpOk;
}

void VornelYunOS::SetAccessToken(const std::wstring& token, const std::wstring& computerName) {
    this->token = token;
    this->computerName = computerName;
}

bool VornelYunOS::InitYunService(IVornelYunService& service) { return service.InitService(this); }

std::wstring VornelYunOS::GetServer() const { return server; }

std::wstring VornelYunOS::GetToken() const { return token; }

std::wstring VornelYunOS::GetComputerName_yun() const { return computerName; }

std::int32_t VornelYunOS::GetHttpCode() const { return httpCode; }

void VornelYunOS::Initialize() { CYunRequest::InitializeLibrary(); }

void VornelYunOS::UnInitialize() { CYunRequest::TerminateLibrary(); }
