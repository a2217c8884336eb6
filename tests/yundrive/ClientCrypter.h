#pragma once

#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace yundrive::test {

/// The client's side of the login encryption, written independently of the server's code: the
/// public key from the settings lines (modulus and exponent in hex), the UTF-8 password cut into
/// 117-byte pieces, each encrypted with RSA PKCS #1 v1.5 into a 128-byte block, the blocks
/// concatenated and Base64-encoded.
class ClientCrypter {
public:
    ClientCrypter(const std::string& modulusHex, const std::string& exponentHex);
    ~ClientCrypter();
    ClientCrypter(const ClientCrypter&) = delete;
    ClientCrypter& operator=(const ClientCrypter&) = delete;

    /// The password header value for `password`.
    std::string EncryptPassword(const std::string& password) const;

    /// The encrypted blocks before Base64 (to build damaged headers).
    std::string EncryptBlocks(const std::string& password) const;

    /// Standard Base64 with padding, no line breaks.
    static std::string Base64(const std::string& bytes);

    /// Reads `account_rsa_modulus = ...` and `account_rsa_exponent = ...` from the lines printed
    /// by `yundrive init`; empty texts when absent.
    static void ParseSettings(const std::string& text, std::string& modulusHex, std::string& exponentHex);

private:
    EVP_PKEY* key_ = nullptr;
};

}  // namespace yundrive::test
