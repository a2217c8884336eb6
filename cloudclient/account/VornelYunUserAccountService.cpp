/*
 * Reads the logged-in user's account record. A GET to the account server's service path is
 * authorised with the token and the computer name. Its outcome is then mapped in order: transport
 * failure, missing body, non-200 status, then malformed JSON. Capacities arrive as decimal texts
 * and are converted with saturation. The record is parsed into a local value and handed to the
 * caller only when every field has been read. The constructors only store the server and the path.
 */
#include "account/VornelYunUserAccountService.h"

#include <cctype>
#include <limits>

#include "internal/CYunAuthorisation.h"
#include "internal/CYunJson.h"
#include "internal/CYunRequest.h"
#include "internal/CYunSettings.h"
#include "internal/YunProtocol.h"

using namespace vornelyun;

namespace {

// Reads a capacity written as decimal text: leading blanks skipped, an optional sign, digits up
// to the first other character; 0 without digits. Negative values give 0 (a capacity below zero
// means nothing; read as unsigned, "-5" would otherwise wrap to nearly 2^64); values above
// `maximum` saturate to it.
std::uint64_t CapacityFromText(const std::wstring& text, std::uint64_t maximum) {
    std::size_t i = 0;
    while (i < text.size() && text[i] < 0x80 && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is only remembered; digits after a minus are still consumed, and the value is
    // dropped at the end.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - L'0');
        // Saturates before overflow, since value*10+digit stays within maximum exactly when value
        // <= (maximum-digit)/10. With maximum 9223372036854775807, value 922337203685477580 takes
        // digit 7 to reach the maximum, but digit 8 saturates. Once saturated, every further digit
        // keeps the maximum.
        value = value > (maximum - digit) / 10 ? maximum : value * 10 + digit;
    }
    return negative ? 0 : value;
}

// Fails only when the field is not text; `capacity` is then left untouched.
bool ReadCapacity(const Json::Value& root, const char* key, std::uint64_t maximum, std::uint64_t& capacity) {
    std::wstring text;
    if (!CYunJson::ReadText(root, key, text)) return false;
    capacity = CapacityFromText(text, maximum);
    return true;
}

// The total capacity is an unsigned 64-bit number; the used part a signed one.
constexpr std::uint64_t kTotalCapMaximum = std::numeric_limits<std::uint64_t>::max();
// usedCap is stored unsigned but capped at the signed 64-bit maximum.
constexpr std::uint64_t kUsedCapMaximum =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

// Takes the settings' account server at the moment the object is built.
VornelYunUserAccountService::VornelYunUserAccountService()
    : VornelYunUserAccountService(CYunSettings::Current().accountServer, kAccountServicePath) {}

VornelYunUserAccountService::VornelYunUserAccountService(const std::wstring& server)
    : VornelYunUserAccountService(server, kAccountServicePath) {}

VornelYunUserAccountService::VornelYunUserAccountService(const std::wstring& server,
                                                         const std::wstring& servicePath)
    : servicePath(servicePath), server(server) {}

VornelYunUserAccountService::VornelYunUserAccountService(const VornelYunUserAccountService& other) = default;

VornelYunUserAccountService& VornelYunUserAccountService::operator=(
    const VornelYunUserAccountService& other) = default;

VornelYunUserAccountService::~VornelYunUserAccountService() = default;

std::wstring VornelYunUserAccountService::GetServer() const { return server; }

int VornelYunUserAccountService::GetAccountInfo(YunAccountInfo& info) {
    CYunRequest request(GetServer() + L"/" + servicePath);
    CYunAuthorisation{GetToken(), GetComputerName_yun()}.Authorise(request,
                                                                   CYunAuthorisation::Order::TokenFirst);
    request.UseGet();
    const CYunExchange exchange = request.Perform();
    // Returns before any code is stored, so the last response code and message keep their earlier
    // values.
    if (exchange.TransportFailed()) return kResultTransportFailure;
    // Checked before the status is stored, which is why a bodiless answer leaves the last response
    // code unchanged.
    if (exchange.body.IsAbsent()) return kResultNoBody;

    // Stored for every answered exchange, including status 200.
    SetReponseRetCode(static_cast<std::int32_t>(exchange.status));
    const std::wstring body = exchange.BodyText();
    if (exchange.status != kHttpOk) {
        SetErrorMsgString(body);
        return lastResponseCode;
    }

    Json::Value root;
    if (!CYunJson::Parse(body, root) || !root.isObject()) return kResultBadJson;
    // Parsing into a local record keeps `info` unchanged when any field fails.
    YunAccountInfo parsed;
    if (!ReadCapacity(root, "totalCap", kTotalCapMaximum, parsed.totalCap) ||
        !ReadCapacity(root, "usedCap", kUsedCapMaximum, parsed.usedCap) ||
        !CYunJson::ReadText(root, "password", parsed.password) ||
        !CYunJson::ReadText(root, "username", parsed.username) ||
        !CYunJson::ReadText(root, "realname", parsed.realname) ||
        !CYunJson::ReadText(root, "accountId", parsed.accountId))
        return kResultBadJson;
    info = parsed;
    return kResultSuccess;
}

// Both setters ignore their argument and make no exchange.
int VornelYunUserAccountService::SetUsername(const std::wstring&) { return kResultSuccess; }

int VornelYunUserAccountService::SetPassword(const std::wstring&) { return kResultSuccess; }
