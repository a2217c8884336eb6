#pragma once
#include <cstdint>

// Wire names and result codes shared by the session, the services and the request layer.
namespace vornelyun {

// Result codes of the client's operations. 0 and HTTP statuses aside, the library's own codes
// are 1 and the codes from 700 up, outside the HTTP range.
constexpr std::int32_t kResultSuccess = 0;
// The exchange failed inside the HTTP client (no connection, timeout, any libcurl error), or
// was refused before it started (a header value carrying a line break).
constexpr std::int32_t kResultTransportFailure = 1;
constexpr std::int32_t kResultBadJson = 700;
constexpr std::int32_t kResultNoBody = 703;
constexpr std::int32_t kResultTransportFailureCode = 706;

constexpr std::int32_t kHttpOk = 200;

// Service paths below the server address.
constexpr const wchar_t* kLoginPath = L"openapi/accountService/getTokenByUser";
constexpr const wchar_t* kAccountServicePath = L"openapi/account/userService";

// Header names.
constexpr const wchar_t* kHeaderUserName = L"userName";
constexpr const wchar_t* kHeaderPassword = L"password";
constexpr const wchar_t* kHeaderAuthorization = L"Authorization";
constexpr const wchar_t* kHeaderComputerName = L"x-openapi-computername";
constexpr const wchar_t* kBearerPrefix = L"Bearer ";

}  // namespace vornelyun
