#pragma once
#include <cstdio>
#include <string>

namespace platform {

// Buffered file opened by a wide name (converted to UTF-8) and a C mode text ("rb", "wb", ...).
// Returns nullptr when the file cannot be opened; the caller closes it with std::fclose.
std::FILE* OpenFile(const std::wstring& name, const char* mode);

}  // namespace platform
