#pragma once

#include <optional>
#include <string>
#include <vector>

namespace yundrive {

/// Percent-encoded texts of the storage protocol: item names and paths travel in headers escaped
/// ("%2F" for "/", every byte but letters and digits may be escaped), ids in URL path segments.
class PercentCoding {
public:
    /// The bytes of `text` with every "%" and two hexadecimal digits replaced by the byte they
    /// stand for; no value when a "%" is not followed by two hexadecimal digits.
    static std::optional<std::string> Decode(const std::string& text);

    /// The "/"-separated segments of `path`, each decoded; no value when one does not decode.
    /// Empty segments are kept.
    static std::optional<std::vector<std::string>> DecodeSegments(const std::string& path);
};

}  // namespace yundrive
