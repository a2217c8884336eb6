#pragma once

#include <optional>
#include <string>

namespace yundrive {

/// Byte-to-text codings used on the wire and in the database: hexadecimal, Base64 and a UTF-8
/// check. All functions are pure and thread-safe.
class Codec {
public:
    /// Lower-case hexadecimal text of `bytes`, two digits per byte, most significant nibble first.
    static std::string ToHex(const std::string& bytes);

    /// Bytes of a hexadecimal text (either letter case, even length). No value for anything else.
    static std::optional<std::string> FromHex(const std::string& text);

    /// Decodes standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks or blanks).
    /// Returns no value for any text that is not exactly such an encoding: a length that is not a
    /// multiple of four, a character outside the alphabet, misplaced padding or non-zero padding
    /// bits. The empty text decodes to no bytes.
    static std::optional<std::string> FromBase64(const std::string& text);

    /// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
    /// U+10FFFF, no truncated sequence).
    static bool IsValidUtf8(const std::string& bytes);
};

}  // namespace yundrive
