/*
 * Makes and verifies download paths of the form kPathPrefix + id/expiry/signature. The signature
 * is the hex HMAC-SHA256 of "id/expiry" under a 32-byte key drawn at construction. The key lives
 * only in the object, so a path made by one instance does not verify under another.
 */
#include "DownloadSigner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "Codec.h"
#include "SecureRandom.h"

namespace yundrive {

namespace {

constexpr size_t kKeyBytes = 32;
/// Longest expiry text accepted (decimal seconds).
constexpr size_t kMaxExpiryDigits = 19;

}  // namespace

DownloadSigner::DownloadSigner(int64_t lifetime)
    : key_(SecureRandom::Bytes(kKeyBytes)), lifetime_(lifetime) {}

std::string DownloadSigner::Sign(const std::string& id, const std::string& expiry) const {
    const std::string message = id + "/" + expiry;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length)) {
        throw std::runtime_error("HMAC failed");
    }
    return Codec::ToHex(std::string(reinterpret_cast<const char*>(digest), length));
}

std::string DownloadSigner::PathFor(const std::string& id, int64_t now) const {
    // The expiry is absolute: now 1000 with lifetime 300 gives "1300".
    const std::string expiry = std::to_string(now + lifetime_);
    return kPathPrefix + id + "/" + expiry + "/" + Sign(id, expiry);
}

std::string DownloadSigner::Check(const std::string& tail, int64_t now) const {
    const size_t first = tail.find('/');
    const size_t second = first == std::string::npos ? first : tail.find('/', first + 1);
    if (second == std::string::npos) return {};
    // The id ends at the first "/" and the signature takes everything after the second, so an id
    // containing "/" cannot pass.
    const std::string id = tail.substr(0, first);
    const std::string expiry = tail.substr(first + 1, second - first - 1);
    const std::string signature = tail.substr(second + 1);
    // Only a non-empty run of digits reaches Sign and stoll.
    if (id.empty() || expiry.empty() || expiry.size() > kMaxExpiryDigits ||
        expiry.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    const std::string expected = Sign(id, expiry);
    // Lengths are compared first because CRYPTO_memcmp reads expected.size() bytes of both
    // strings.
    if (signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return {};
    }
    // A path stays valid through its expiry second. The empty string means rejection, which a real
    // id cannot be, since an empty id is refused above.
    if (std::stoll(expiry) < now) return {};
    return id;
}

}  // namespace yundrive
