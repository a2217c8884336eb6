#pragma once

#include <string>

namespace yundrive {

/// Salted password hashes with PBKDF2-HMAC-SHA256.
///
/// The encoded form, stored in the users table, is
/// "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>" so that the work factor can be
/// raised later without invalidating stored hashes. Thread-safe (no state but the iteration count).
class PasswordHasher {
public:
    /// New hashes take `iterations` (kMinIterations or more; fewer are raised to it).
    explicit PasswordHasher(int iterations = kIterations);

    /// PBKDF2 iterations of new hashes unless the account's maker says otherwise.
    static constexpr int kIterations = 150000;
    /// Fewest iterations a new hash may be made with: a drive for tests or a slow machine may
    /// choose a cheaper hash, never a trivial one.
    static constexpr int kMinIterations = 1000;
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
    int iterations_;

    static std::string Derive(const std::string& password, const std::string& salt, int iterations);
};

}  // namespace yundrive
