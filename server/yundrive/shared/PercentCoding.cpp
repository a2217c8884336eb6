/*
 * Undoes percent-escaping. Decode copies every byte except a "%" triplet, which becomes one byte.
 * DecodeSegments splits a path at each literal "/" before decoding, so an escaped "%2F" stays
 * inside its segment.
 */
#include "PercentCoding.h"

namespace yundrive {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> PercentCoding::Decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        // The "%" needs two more characters: in "a%4" (size 3, i = 1), 1 + 2 >= 3 fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

std::optional<std::vector<std::string>> PercentCoding::DecodeSegments(const std::string& path) {
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        // An empty path or a trailing slash yields an empty segment: "a/" gives "a" and "".
        const size_t end = path.find('/', start);
        const auto segment =
            Decode(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!segment) return std::nullopt;
        segments.push_back(*segment);
        if (end == std::string::npos) return segments;
        start = end + 1;
    }
}

}  // namespace yundrive
