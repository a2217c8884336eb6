/*
 * Finds the running executable's folder, trailing slash included, from the /proc/self/exe link, or
 * returns an empty string when that fails.
 */
#include "platform/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink truncates silently, so only a result shorter than the buffer is known to be
        // complete.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            const auto cut = path.rfind('/');
            return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        }
        buffer.resize(buffer.size() * 2);  // path longer than the buffer: grow and read again
    }
}

}  // namespace platform
