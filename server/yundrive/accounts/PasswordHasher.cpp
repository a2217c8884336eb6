/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 into text of the form "pbkdf2-sha256$<iterations>$<salt
 * hex>$<key hex>". A password is verified by parsing that text and re-deriving the key with the
 * stored salt and count. Parsing rejects any damaged or out-of-range field before the costly
 * derivation runs.
 */
#include "PasswordHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Codec.h"
#include "SecureRandom.h"

namespace yundrive {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr char kSeparator = '$';
/// Upper bound on the iteration count accepted from a stored hash, so a damaged row cannot
/// stall a worker thread.
constexpr long kMaxStoredIterations = 10000000;
/// Longest stored salt accepted, bytes.
constexpr size_t kMaxStoredSaltBytes = 64;

// Keeps empty parts, so "a$$b" gives three parts and a trailing separator gives an empty last
// part; the four-part check in Verify relies on this.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

/// Positive decimal number without sign or leading zero, at most `limit`; 0 for anything else.
long ParseIterations(const std::string& text, long limit) {
    // Allowing at most nine digits keeps the value below 10^9 before the limit test, so the
    // accumulation cannot overflow.
    if (text.empty() || text.size() > 9 || text[0] == '0') return 0;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= limit ? value : 0;
}

}  // namespace

// Iteration counts below kMinIterations are raised to it.
PasswordHasher::PasswordHasher(int iterations) : iterations_(std::max(iterations, kMinIterations)) {}

std::string PasswordHasher::Derive(const std::string& password, const std::string& salt, int iterations) {
    std::string key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return key;
}

std::string PasswordHasher::Hash(const std::string& password) const {
    const std::string salt = SecureRandom::Bytes(kSaltBytes);
    const std::string key = Derive(password, salt, iterations_);
    // The iteration count is stored with each hash, so Verify uses the count a hash was made with
    // even after the configured count changes.
    return std::string(kScheme) + kSeparator + std::to_string(iterations_) + kSeparator + Codec::ToHex(salt) +
           kSeparator + Codec::ToHex(key);
}

bool PasswordHasher::Verify(const std::string& password, const std::string& encoded) const {
    const auto parts = Split(encoded, kSeparator);
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    const long iterations = ParseIterations(parts[1], kMaxStoredIterations);
    const auto salt = Codec::FromHex(parts[2]);
    const auto expected = Codec::FromHex(parts[3]);
    if (iterations == 0 || !salt || salt->empty() || salt->size() > kMaxStoredSaltBytes || !expected ||
        expected->size() != static_cast<size_t>(kKeyBytes)) {
        return false;
    }
    const std::string actual = Derive(password, *salt, static_cast<int>(iterations));
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the comparison does not
    // reveal how long the matching prefix is.
    return CRYPTO_memcmp(actual.data(), expected->data(), kKeyBytes) == 0;
}

}  // namespace yundrive
