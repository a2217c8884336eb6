#pragma once

#include <cstddef>
#include <string>

namespace yundrive {

/// Cryptographically strong random bytes from OpenSSL's generator (salts, tokens).
class SecureRandom {
public:
    /// Returns `count` random bytes. Throws std::runtime_error when the generator fails.
    static std::string Bytes(size_t count);
};

}  // namespace yundrive
