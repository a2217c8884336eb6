#pragma once

#include <cstdint>
#include <string>

namespace yundrive {

/// What the drive accepts as user name, full name, password and capacity. Each check returns an
/// empty text when the value is acceptable, otherwise a short reason for the operator.
class AccountRules {
public:
    /// Longest user name, bytes of UTF-8.
    static constexpr size_t kMaxUserNameBytes = 64;
    /// Longest full name, bytes of UTF-8.
    static constexpr size_t kMaxRealNameBytes = 256;
    /// Longest password, bytes of UTF-8. Bounds the server's decryption work per login.
    static constexpr size_t kMaxPasswordBytes = 1024;
    /// Capacity of a new account when none is given, bytes (1 GiB).
    static constexpr int64_t kDefaultCapacity = 1073741824;

    /// User names travel in an HTTP header: 1 to 64 bytes of UTF-8 without control characters
    /// and without blanks at either end (header values lose those).
    static std::string CheckUserName(const std::string& name);
    /// Full names: UTF-8 without control characters, at most 256 bytes; may be empty.
    static std::string CheckRealName(const std::string& name);
    /// Passwords: 1 to 1024 bytes of UTF-8 without zero bytes or line breaks.
    static std::string CheckPassword(const std::string& password);
};

}  // namespace yundrive
