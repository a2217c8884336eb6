/*
 * Percent-encodes wide text for URLs and headers and decodes it back, always working on the text's
 * UTF-8 bytes. EscapeStr keeps only ASCII letters and digits, and EscapePathSegment also keeps
 * "-._~". Every other byte becomes "%" followed by two upper-case hex digits.
 */
#include "internal/CYunEscape.h"

#include "platform/TextCodec.h"

namespace vornelyun {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsUnreserved(unsigned char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

template <typename Keep>
std::wstring Escape(const std::wstring& text, Keep keep) {
    const std::string bytes = platform::WideToUtf8(text);
    std::wstring out;
    // In the worst case every byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            out.push_back(L'%');
            // Example: a space, byte 0x20, becomes "%20", and "-" becomes "%2D" under EscapeStr.
            // "é" is two UTF-8 bytes and so becomes two triples.
            out.push_back(static_cast<wchar_t>(kHexDigits[c >> 4]));
            out.push_back(static_cast<wchar_t>(kHexDigits[c & 0x0F]));
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::wstring CYunEscape::EscapeStr(const std::wstring& text) { return Escape(text, IsAsciiAlnum); }

std::wstring CYunEscape::EscapeUrl(const std::wstring& address) {
    const auto slash = address.rfind(L'/');
    // Only the part after the last "/" is escaped, so "dir/a b" becomes "dir/a%20b".
    if (slash == std::wstring::npos) return EscapeStr(address);
    return address.substr(0, slash + 1) + EscapeStr(address.substr(slash + 1));
}

std::wstring CYunEscape::UnEscapeUrl(const std::wstring& text) {
    const std::string bytes = platform::WideToUtf8(text);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A "%" not followed by two hex digits of either case is copied as it is, and so is a "%"
        // too near the end.
        if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 &&
            HexValue(bytes[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2])));
            i += 2;
        } else {
            out.push_back(bytes[i]);
        }
    }
    // The decoded bytes are read back as UTF-8.
    return platform::Utf8ToWide(out);
}

std::wstring CYunEscape::EscapePathSegment(const std::wstring& text) { return Escape(text, IsUnreserved); }

}  // namespace vornelyun
