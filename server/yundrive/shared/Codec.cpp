/*
 * Converts between raw bytes and text: hexadecimal both ways, Base64 decoding and a UTF-8
 * well-formedness check. Each function walks its input once and appends to a string reserved for
 * the final size. The decoders return no value at the first character or group that breaks the
 * format, so partial output is never returned. The two lookups in the anonymous namespace map one
 * character to its digit value, or to -1.
 */
#include "Codec.h"

#include <cstdint>

namespace yundrive {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kNotBase64 = -1;
constexpr int kNotHex = -1;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return kNotHex;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return kNotBase64;
}

}  // namespace

std::string Codec::ToHex(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // Each byte becomes its high nibble, then its low one: 0xab gives "a" then "b".
    for (unsigned char b : bytes) {
        out.push_back(kHexDigits[b >> 4]);
        out.push_back(kHexDigits[b & 0x0f]);
    }
    return out;
}

std::optional<std::string> Codec::FromHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    // Reads two characters per byte, the first being the high nibble: "4F" gives 4 * 16 + 15 =
    // 0x4f. The odd-length check above keeps text[i + 1] in range.
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high == kNotHex || low == kNotHex) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

std::optional<std::string> Codec::FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        // Only the final group may carry padding, since "=" anywhere else fails Base64Value.
        // Padded positions count as zero bits, so every group still fills 24 bits.
        if (last && text[i + 3] == '=') padding = (text[i + 2] == '=') ? 2 : 1;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            int value = 0;
            if (k < 4 - padding) {
                value = Base64Value(text[i + k]);
                if (value == kNotBase64) return std::nullopt;
            }
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // Padding characters only at the end; the bits they stand for must be zero.
        if (padding == 2 && (group & 0xffff) != 0) return std::nullopt;
        if (padding == 1 && (group & 0xff) != 0) return std::nullopt;
        // Example "QQ==": 16 << 18 | 16 << 12 = 0x410000. Its low 16 bits are zero, so the single
        // byte 0x41 is emitted.
        out.push_back(static_cast<char>((group >> 16) & 0xff));
        if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
    }
    return out;
}

bool Codec::IsValidUtf8(const std::string& bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
            minimum = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
            minimum = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut short by the end of the input is invalid.
        if (i + length > n) return false;
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xc0) != 0x80) return false;
            code = (code << 6) | (c & 0x3f);
        }
        // Overlong forms fall below the length's minimum: C0 80 decodes to 0, below 0x80.
        // Surrogates are caught by range: ED A0 80 decodes to 0xd800. Both fail.
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

}  // namespace yundrive
