#pragma once

#include <string>

namespace yundrive {

/// Salted password hashes with PBKDF2-HMAC-SHA256.
///
/// The encoded form, stored in the users table, is
/// "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>" so that the work factor can be
/// raised later without invalidating stored hashes. Thread-safe (no state).
class PasswordHasher {
public:
    /// PBKDF2 iterations of new hashes.
    static constexpr int kIterations = 150000;
    /// Random salt per hash, bytes.
    static constexpr int kSaltBytes = 16;
    /// Derived key length, bytes (the SHA-256 output size).
    static constexpr int kKeyBytes = 32;

    /// Hashes `password` (any bytes) with a fresh random salt. Throws std::runtime_error when
    /// OpenSSL fails.
    std::string Hash(const std::string& password) const;

    /// True when `password` matches the encoded hash. The comparison of the derived keys takes
    /// the same time wherever they differ. A malformed encoded hash never matches.
    bool Verify(const std::string& password, const std::string& encoded) const;

private:
    static std::string Derive(const std::string& password, const std::string& salt, int iterations);
};

}  // namespace yundrive
