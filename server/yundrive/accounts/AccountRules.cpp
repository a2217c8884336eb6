/*
 * Validates account fields with fixed checks, each returning the reason of the first failed rule
 * or an empty string when every rule passes. The order of checks decides only which reason is
 * reported: for example, an overlong name that is also not UTF-8 reports its length.
 */
#include "AccountRules.h"

#include "Codec.h"

namespace yundrive {

namespace {

// Counts C0 controls (below 0x20) and DEL as control characters; bytes of 0x80 and above pass, so
// multibyte UTF-8 text is not flagged.
bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

}  // namespace

std::string AccountRules::CheckUserName(const std::string& name) {
    if (name.empty()) return "the user name is empty";
    if (name.size() > kMaxUserNameBytes) return "the user name is longer than 64 bytes";
    if (!Codec::IsValidUtf8(name)) return "the user name is not UTF-8 text";
    if (HasControlCharacter(name)) return "the user name contains a control character";
    // Runs after the empty check, so front() and back() are valid here.
    if (name.front() == ' ' || name.back() == ' ') return "the user name starts or ends with a blank";
    return {};
}

std::string AccountRules::CheckRealName(const std::string& name) {
    if (name.size() > kMaxRealNameBytes) return "the full name is longer than 256 bytes";
    if (!Codec::IsValidUtf8(name)) return "the full name is not UTF-8 text";
    if (HasControlCharacter(name)) return "the full name contains a control character";
    return {};
}

std::string AccountRules::CheckPassword(const std::string& password) {
    if (password.empty()) return "the password is empty";
    if (password.size() > kMaxPasswordBytes) return "the password is longer than 1024 bytes";
    if (!Codec::IsValidUtf8(password)) return "the password is not UTF-8 text";
    for (char c : password) {
        if (c == '\0' || c == '\n' || c == '\r') return "the password contains a line break or zero byte";
    }
    return {};
}

}  // namespace yundrive
