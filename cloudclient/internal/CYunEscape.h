#pragma once
#include <string>

namespace vornelyun {

// Percent escaping of the texts the client puts into header values and URLs.
class CYunEscape {
public:
    // The UTF-8 bytes of `text` with ASCII letters and digits kept and every other byte written
    // as "%" and two upper-case hexadecimal digits ("/", ".", "-", "_", "~" and space included).
    static std::wstring EscapeStr(const std::wstring& text);

    // `address` with the part after its last "/" escaped like EscapeStr; the part up to and
    // including that "/" unchanged. Without any "/" the whole text is escaped.
    static std::wstring EscapeUrl(const std::wstring& address);

    // Every "%" followed by two hexadecimal digits (either case) replaced by the byte they
    // denote; the bytes read as UTF-8 (invalid sequences become U+FFFD). A "%" not followed by
    // two hexadecimal digits stays as it is.
    static std::wstring UnEscapeUrl(const std::wstring& text);

    // `text` as one URL path segment: the UTF-8 bytes with ASCII letters, digits and "-._~"
    // kept, every other byte percent-escaped. So an id holding "/", "?" or "#" cannot change
    // the target of a request, and ordinary ids ("-1", random letters and digits) go out as
    // they are.
    static std::wstring EscapePathSegment(const std::wstring& text);
};

}  // namespace vornelyun
