#pragma once
#include <string>

namespace platform {

// Wide texts (UTF-32 wchar_t on Linux) <-> UTF-8 bytes. The "ANSI code page" of the original
// design is UTF-8 here, so the narrow conversions keep every character. Invalid UTF-8 input
// bytes become U+FFFD; lone surrogates in wide input become U+FFFD.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// The thread's narrow code page: UTF-8 on this platform.
inline std::string WideToAnsi(const std::wstring& text) { return WideToUtf8(text); }
inline std::wstring AnsiToWide(const std::string& text) { return Utf8ToWide(text); }

}  // namespace platform
