/*
 * A base for services that share a session's server, token and computer name. It records the last
 * response code and error message of its own exchanges. A service without a session answers empty
 * texts for the session values.
 */
#include "service/CVornelYunService.h"

#include "internal/CYunRequest.h"
#include "internal/YunProtocol.h"
#include "session/VornelYunOS.h"

namespace {

// Message of a service that has not failed yet.
constexpr const wchar_t* kAllWellMessage = L"一切正常";

}  // namespace

// Starts at 200 with a non-failure message, so RequestSucceed is true until the first exchange
// records a code.
CVornelYunService::CVornelYunService()
    : yunOS(nullptr), lastResponseCode(vornelyun::kHttpOk), lastErrorMsg(kAllWellMessage) {}

// A copy shares the same session pointer; the destructor never deletes it.
CVornelYunService::CVornelYunService(const CVornelYunService& other) = default;

CVornelYunService& CVornelYunService::operator=(const CVornelYunService& other) = default;

CVornelYunService::~CVornelYunService() = default;

bool CVornelYunService::InitService(VornelYunOS* yunOS) {
    this->yunOS = yunOS;
    return true;
}

std::wstring CVornelYunService::GetServer() const { return yunOS ? yunOS->GetServer() : std::wstring(); }

std::wstring CVornelYunService::GetToken() const { return yunOS ? yunOS->GetToken() : std::wstring(); }

std::wstring CVornelYunService::GetComputerName_yun() const {
    return yunOS ? yunOS->GetComputerName_yun() : std::wstring();
}

void CVornelYunService::SetResponseCode(curlpp::Easy& request) {
    // ReadStatus gives 0 when no status can be read, so RequestSucceed then reports failure.
    lastResponseCode = static_cast<std::int32_t>(vornelyun::CYunRequest::ReadStatus(request));
}

void CVornelYunService::SetReponseRetCode(std::int32_t code) { lastResponseCode = code; }

std::int32_t CVornelYunService::GetLastResponseCode() const { return lastResponseCode; }

bool CVornelYunService::RequestSucceed() const { return lastResponseCode == vornelyun::kHttpOk; }

int CVornelYunService::SetErrorMsgString(const std::wstring& text) {
    // Embeds the code that is current at the time of the call, so set the code first to have it
    // appear. For example, code 404 and text L"x" give L"httpCode: 404 info: x".
    lastErrorMsg = L"httpCode: " + std::to_wstring(lastResponseCode) + L" info: " + text;
    return 0;
}

std::wstring CVornelYunService::GetLastErrorMsg() const { return lastErrorMsg; }
