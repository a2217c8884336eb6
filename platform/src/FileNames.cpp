/*
 * Each function first cuts the path after its last '/' or '\', then splits the name at its last
 * dot.
 */
#include "platform/FileNames.h"

namespace platform {

std::string FileLogicName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileBaseName(const std::string& path) {
    const std::string name = FileLogicName(path);
    const auto dot = name.find_last_of('.');
    // A dot at index 0 counts as no extension, so ".profile" stays whole; "a.tar.gz" gives
    // "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string FileExtendName(const std::string& path) {
    const std::string name = FileLogicName(path);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace platform
