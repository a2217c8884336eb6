#pragma once

#include <memory>
#include <optional>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace yundrive {

/// The drive's RSA key pair. Clients encrypt login passwords with the public key (PKCS #1 v1.5,
/// one 117-byte piece per 128-byte block for a 1024-bit key); the server decrypts with the
/// private key, which lives in a PEM file readable only by its owner.
///
/// Move-only. The const members are safe to call from several threads at once.
class KeyPair {
public:
    /// Key size that `yundrive init` generates and that the clients expect, bits.
    static constexpr int kDefaultBits = 1024;

    /// Generates a new RSA key (public exponent 65537). Throws std::runtime_error.
    static KeyPair Generate(int bits = kDefaultBits);

    /// Loads an unencrypted PEM private key. Throws std::runtime_error when the file cannot be read
    /// or holds no RSA private key.
    static KeyPair LoadPrivateKeyFile(const std::string& path);

    KeyPair(KeyPair&&) noexcept;
    KeyPair& operator=(KeyPair&&) noexcept;
    ~KeyPair();

    /// Writes the private key as PEM (PKCS #8, unencrypted) to a new file with mode 0600. Refuses
    /// to replace an existing file. Throws std::runtime_error.
    void WritePrivateKeyFile(const std::string& path) const;

    /// The modulus as lower-case hex, big-endian, left-padded to the full key size (256 digits for
    /// 1024 bits).
    std::string ModulusHex() const;

    /// The public exponent as lower-case hex, big-endian, whole bytes ("010001").
    std::string ExponentHex() const;

    /// Size of one cipher block, bytes (128 for 1024 bits).
    int BlockBytes() const;

    /// Decrypts one block of BlockBytes() bytes with PKCS #1 v1.5 padding. No value when the
    /// block has the wrong size or its padding does not check out.
    std::optional<std::string> DecryptBlock(const std::string& block) const;

private:
    explicit KeyPair(EVP_PKEY* key);

    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
};

}  // namespace yundrive
