/*
 * Parses the cloud drive's JSON result envelope into context, httpStatus and result. Both typed
 * members are read into locals and checked before anything is stored, so a malformed text leaves
 * the object exactly as it was.
 */
#include "service/YunResultMsg.h"

#include "internal/CYunJson.h"
#include "internal/YunProtocol.h"

using vornelyun::CYunJson;

namespace {

// "result" when absent or not a boolean.
constexpr std::uint8_t kResultUnknown = 2;

}  // namespace

YunResultMsg::YunResultMsg() : httpStatus(0), result(kResultUnknown) {}

// Delegating to the default constructor first means a text that fails to parse leaves context
// empty, httpStatus 0 and result 2.
YunResultMsg::YunResultMsg(const std::wstring& text) : YunResultMsg() { DeSerilize(text); }

YunResultMsg::YunResultMsg(const YunResultMsg& other) = default;

YunResultMsg& YunResultMsg::operator=(const YunResultMsg& other) = default;

int YunResultMsg::DeSerilize(const std::wstring& text) {
    Json::Value root;
    if (!CYunJson::Parse(text, root) || !root.isObject()) return vornelyun::kResultBadJson;
    std::int32_t status = 0;
    std::wstring message;
    if (!CYunJson::ReadInt32(root, "httpStatus", status) || !CYunJson::ReadText(root, "context", message))
        return vornelyun::kResultBadJson;
    // Assignment happens only after both typed reads succeeded; an early return above therefore
    // never leaves the members half updated.
    result = CYunJson::ReadBooleanFlag(root, "result");
    httpStatus = status;
    context = std::move(message);
    return vornelyun::kResultSuccess;
}
