#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

// The JSON result envelope of the cloud drive: {"result": bool, "httpStatus": int,
// "context": text}.
class VORNELYUN_API YunResultMsg {
public:
    // context empty, httpStatus 0, result 2.
    YunResultMsg();
    // Defaults, then DeSerilize of `text` (its result is dropped).
    explicit YunResultMsg(const std::wstring& text);
    YunResultMsg(const YunResultMsg& other);
    YunResultMsg& operator=(const YunResultMsg& other);

    // Reads the envelope from `text`.
    //
    // Notes:
    //  1. Returns 0, or 700 when the text is not JSON, its top level is not an object, or a
    //     member has an unexpected type ("httpStatus" not a whole 32-bit number, "context" not a
    //     text). On 700 every member keeps its value.
    //  2. result: 1 for JSON true, 0 for false, 2 when absent or not a boolean.
    //  3. httpStatus: 0 when absent or null. context: empty when absent or null.
    virtual int DeSerilize(const std::wstring& text);

    std::wstring context;
    std::int32_t httpStatus;
    std::uint8_t result;
};
