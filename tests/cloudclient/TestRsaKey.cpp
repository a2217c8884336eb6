/*
 * Makes a fresh 1024-bit RSA key with the OpenSSL EVP API and keeps its modulus and public
 * exponent as hex text. Decrypt then reverses what the client encrypted with that public half:
 * Base64 text is decoded, split into 128-byte blocks, and each block is decrypted with PKCS #1
 * v1.5 padding. DecodeBase64 wraps EVP_DecodeBlock and trims the zero bytes that block counts for
 * '=' padding.
 */
#include "TestRsaKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kKeyBits = 1024;
// 1024 bits / 8: every ciphertext block is exactly as long as the modulus.
constexpr std::size_t kBlockBytes = 128;

// Copies one big-number parameter out as hex text; BN_bn2hex allocates both the number and the
// text, so both are freed here.
std::string HexOf(EVP_PKEY* key, const char* name) {
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1) throw std::runtime_error("key parameter");
    char* hex = BN_bn2hex(number);
    std::string text(hex);
    OPENSSL_free(hex);
    BN_free(number);
    return text;
}

}  // namespace

TestRsaKey::TestRsaKey() {
    key_ = EVP_RSA_gen(kKeyBits);
    if (!key_) throw std::runtime_error("RSA key generation failed");
    modulusHex_ = HexOf(key_, OSSL_PKEY_PARAM_RSA_N);
    exponentHex_ = HexOf(key_, OSSL_PKEY_PARAM_RSA_E);
}

TestRsaKey::~TestRsaKey() { EVP_PKEY_free(key_); }

std::string TestRsaKey::Decrypt(const std::string& base64) const {
    const std::string cipher = DecodeBase64(base64);
    // Empty input passes this check (0 % 128 is 0) and decrypts to an empty string.
    if (cipher.size() % kBlockBytes != 0) throw std::runtime_error("not whole blocks");
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key_, nullptr),
                                                                        &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        throw std::runtime_error("decrypt init");
    std::string plain;
    // A 256-byte ciphertext makes two passes. Each block yields at most 117 plain bytes (128 minus
    // 11 bytes of padding), and length tells how many.
    for (std::size_t at = 0; at < cipher.size(); at += kBlockBytes) {
        unsigned char out[kBlockBytes];
        std::size_t length = sizeof out;
        if (EVP_PKEY_decrypt(context.get(), out, &length,
                             reinterpret_cast<const unsigned char*>(cipher.data()) + at, kBlockBytes) <= 0)
            throw std::runtime_error("block does not decrypt");
        plain.append(reinterpret_cast<const char*>(out), length);
    }
    return plain;
}

std::string DecodeBase64(const std::string& text) {
    if (text.size() % 4 != 0) throw std::runtime_error("Base64 length");
    // The padding checks below index the last two characters, so empty text must return first.
    if (text.empty()) return std::string();
    // EVP_DecodeBlock writes 3 bytes for every 4 characters, padding included. "QQ==" gives
    // written 3, padding 2, so 1 byte remains after the resize.
    std::string out(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) throw std::runtime_error("not Base64");
    std::size_t padding = 0;
    if (text[text.size() - 1] == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}
