#pragma once
#include <cstddef>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace vornelyun {

// Password encryption of the login: RSA with PKCS #1 v1.5 encryption padding under the
// account server's 1024-bit public key, Base64 of the concatenated blocks.
//
// Notes:
//  1. The password's UTF-8 bytes are cut into pieces of at most kPieceBytes (117) in order;
//     each piece becomes one kBlockBytes (128) block. Up to 117 bytes give 172 Base64
//     characters, 118 bytes give 344.
//  2. Base64 uses the standard alphabet with "=" padding and no line breaks.
//  3. The padding octets come from OpenSSL's random generator.
//  4. An empty password gives an empty text.
class Crypter {
public:
    static constexpr int kKeyBits = 1024;
    static constexpr std::size_t kBlockBytes = 128;
    static constexpr std::size_t kPieceBytes = kBlockBytes - 11;  // PKCS #1 v1.5 overhead

    // The key as big-endian hexadecimal modulus and public exponent. A key that is not exactly
    // hexadecimal, or whose modulus is not 1024 bits, is not usable (HasKey false).
    Crypter(const std::string& modulusHex, const std::string& exponentHex);
    ~Crypter();
    Crypter(const Crypter&) = delete;
    Crypter& operator=(const Crypter&) = delete;

    bool HasKey() const { return key_ != nullptr; }

    // Encrypts `password`; false (and `base64` untouched) when there is no usable key or the
    // encryption fails.
    bool EncryptPassword(const std::wstring& password, std::string& base64) const;

private:
    EVP_PKEY* key_ = nullptr;
};

}  // namespace vornelyun
