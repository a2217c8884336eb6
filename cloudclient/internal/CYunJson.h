#pragma once
#include <cstdint>
#include <string>

#include <json/value.h>

namespace vornelyun {

// The client's one contact with the JSON reader: parsing of answer bodies and typed reading of
// members. A reader returns false when the member has an unexpected JSON type; the caller then
// treats the whole body as not the expected JSON (700).
class CYunJson {
public:
    // Parses a decoded body: converted to the narrow code page, then read as one JSON document
    // (comments allowed, any JSON value as the top level). False when it is not JSON; never
    // throws.
    static bool Parse(const std::wstring& text, Json::Value& root);

    // A JSON text member. Absent or null gives an empty text.
    static bool ReadText(const Json::Value& object, const char* key, std::wstring& value);

    // A JSON number member holding a whole number within the 32-bit signed range. Absent or null
    // gives 0.
    static bool ReadInt32(const Json::Value& object, const char* key, std::int32_t& value);

    // A JSON boolean member as 1 (true) or 0 (false); absent, null or any other type gives 2.
    static std::uint8_t ReadBooleanFlag(const Json::Value& object, const char* key);
};

}  // namespace vornelyun
