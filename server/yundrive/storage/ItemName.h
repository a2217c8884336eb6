#pragma once

#include <string>

namespace yundrive {

/// The rules for folder and file names: 1 to 255 bytes of valid UTF-8, no control characters,
/// no "/" or "\" (the path separators of the drive and of its clients' tree paths), not "." or
/// "..".
class ItemName {
public:
    static constexpr size_t kMaxBytes = 255;

    /// Empty when `name` may name an item, else what is wrong with it.
    static std::string Problem(const std::string& name);
};

}  // namespace yundrive
