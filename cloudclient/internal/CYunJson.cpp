#include "internal/CYunJson.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include <json/reader.h>

#include "platform/TextCodec.h"

namespace vornelyun {

bool CYunJson::Parse(const std::wstring& text, Json::Value& root) {
    const std::string narrow = platform::WideToAnsi(text);
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["strictRoot"] = false;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    try {
        if (!reader->parse(narrow.data(), narrow.data() + narrow.size(), &parsed, &errors)) return false;
    } catch (const std::exception&) {
        // The reader throws instead of failing for some bodies (nesting deeper than its stack
        // limit); for the caller that is a body that is not JSON like any other.
        return false;
    }
    root = std::move(parsed);
    return true;
}

bool CYunJson::ReadText(const Json::Value& object, const char* key, std::wstring& value) {
    const Json::Value& member = object[key];
    if (member.isNull()) {
        value.clear();
        return true;
    }
    if (!member.isString()) return false;
    value = platform::AnsiToWide(member.asString());
    return true;
}

bool CYunJson::ReadInt32(const Json::Value& object, const char* key, std::int32_t& value) {
    const Json::Value& member = object[key];
    if (member.isNull()) {
        value = 0;
        return true;
    }
    if (member.isInt()) {
        value = member.asInt();
        return true;
    }
    if (member.isDouble()) {
        // A number written with a fraction or exponent still counts when it is whole (200.0).
        const double d = member.asDouble();
        if (std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()) {
            value = static_cast<std::int32_t>(d);
            return true;
        }
    }
    return false;
}

std::uint8_t CYunJson::ReadBooleanFlag(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    if (!member.isBool()) return 2;
    return member.asBool() ? 1 : 0;
}

}  // namespace vornelyun
