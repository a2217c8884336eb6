/*
 * Opens a file by its wide name, passing the name's UTF-8 form to fopen.
 */
#include "platform/FileOpen.h"

#include "platform/TextCodec.h"

namespace platform {

std::FILE* OpenFile(const std::wstring& name, const char* mode) {
    if (name.empty() || mode == nullptr) return nullptr;
    return std::fopen(WideToUtf8(name).c_str(), mode);
}

}  // namespace platform
