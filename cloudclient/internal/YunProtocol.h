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
// A file rename would change the file's extension.
constexpr std::int32_t kResultExtensionChanged = 704;
// A path that does not begin with "/".
constexpr std::int32_t kResultNotAbsolutePath = 705;
constexpr std::int32_t kResultTransportFailureCode = 706;
// The progress updater stopped the transfer.
constexpr std::int32_t kResultStoppedByProgress = 707;
// The server refused a capacity check.
constexpr std::int32_t kResultNoCapacity = 902;
// A path level answered 500 while a folder path was ensured.
constexpr std::int32_t kHttpServerError = 500;

constexpr std::int32_t kHttpOk = 200;

// Service paths below the server address.
constexpr const wchar_t* kLoginPath = L"openapi/accountService/getTokenByUser";
constexpr const wchar_t* kAccountServicePath = L"openapi/account/userService";
constexpr const wchar_t* kStorageServicePath = L"openapi/storage/storageService";

// Id of every user's root folder.
constexpr const wchar_t* kRootFolderId = L"-1";

// Header names.
constexpr const wchar_t* kHeaderUserName = L"userName";
constexpr const wchar_t* kHeaderPassword = L"password";
constexpr const wchar_t* kHeaderAuthorization = L"Authorization";
constexpr const wchar_t* kHeaderComputerName = L"x-openapi-computername";
constexpr const wchar_t* kBearerPrefix = L"Bearer ";
constexpr const wchar_t* kHeaderPath = L"x-openapi-path";
constexpr const wchar_t* kHeaderType = L"x-openapi-type";
constexpr const wchar_t* kHeaderSize = L"x-openapi-size";
constexpr const wchar_t* kHeaderName = L"x-openapi-name";
constexpr const wchar_t* kHeaderIsLock = L"x-openapi-islock";
constexpr const wchar_t* kHeaderForce = L"x-openapi-force";

// Item types.
constexpr const wchar_t* kTypeFile = L"file";
constexpr const wchar_t* kTypeFolder = L"folder";

}  // namespace vornelyun
