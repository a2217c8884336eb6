#include "ItemName.h"

#include "Codec.h"

namespace yundrive {

// The checks run in order and the first failure wins. Bytes from 0x80 up pass the loop, because
// the UTF-8 check has already accepted the multi-byte sequences they form.
std::string ItemName::Problem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxBytes) return "the name is longer than 255 bytes";
    if (name == "." || name == "..") return "the name \"" + name + "\" is reserved";
    if (!Codec::IsValidUtf8(name)) return "the name is not UTF-8";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
        if (c == '/' || c == '\\') return "the name holds a path separator";
    }
    return {};
}

}  // namespace yundrive
