#pragma once
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

// A 1024-bit RSA key pair made for one test: its public half in the client's settings form,
// its private half to check what the client encrypted.
class TestRsaKey {
public:
    TestRsaKey();
    ~TestRsaKey();
    TestRsaKey(const TestRsaKey&) = delete;
    TestRsaKey& operator=(const TestRsaKey&) = delete;

    // Big-endian hexadecimal, as account_rsa_modulus / account_rsa_exponent.
    const std::string& ModulusHex() const { return modulusHex_; }
    const std::string& ExponentHex() const { return exponentHex_; }

    // Decodes Base64 and decrypts each 128-byte block with PKCS #1 v1.5 padding; the plain bytes
    // concatenated. Throws when the text is not Base64 of whole blocks or a block fails.
    std::string Decrypt(const std::string& base64) const;

private:
    EVP_PKEY* key_ = nullptr;
    std::string modulusHex_;
    std::string exponentHex_;
};

// Standard Base64 decoding (with padding); throws on malformed input.
std::string DecodeBase64(const std::string& text);
