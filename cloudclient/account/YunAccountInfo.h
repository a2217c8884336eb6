#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunExport.h"

// The logged-in user's account record.
class VORNELYUN_API YunAccountInfo {
public:
    // Four empty texts, both capacities 0.
    YunAccountInfo();
    YunAccountInfo(const std::wstring& accountId, const std::wstring& realname, const std::wstring& username,
                   const std::wstring& password, std::uint64_t totalCap, std::uint64_t usedCap);
    YunAccountInfo(const YunAccountInfo& other);
    YunAccountInfo& operator=(const YunAccountInfo& other);
    ~YunAccountInfo();

    std::wstring accountId;
    // The user's full name.
    std::wstring realname;
    // Login name.
    std::wstring username;
    // The password field as the server returns it (the drive server always sends it empty).
    std::wstring password;
    // Storage capacity in bytes.
    std::uint64_t totalCap;
    // Bytes in use.
    std::uint64_t usedCap;
};
