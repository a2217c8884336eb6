/*
 * Encrypts a password the way a client would: an RSA public key is built from hex modulus and
 * exponent through OpenSSL's parameter builder, the password is encrypted in 117-byte pieces with
 * PKCS #1 v1.5 padding, and the blocks are joined. EncryptPassword chains EncryptBlocks and
 * Base64. ParseSettings pulls the hex texts from the constructor's input out of "key = value"
 * text. key_ is made in the constructor and freed in the destructor.
 */
#include "ClientCrypter.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace yundrive::test {

namespace {

// 117 is 128 minus PKCS #1 v1.5's 11 bytes of padding; a 250-byte password gives pieces of 117,
// 117 and 16.
constexpr size_t kPieceBytes = 117;

BIGNUM* FromHex(const std::string& hex) {
    BIGNUM* value = nullptr;
    if (BN_hex2bn(&value, hex.c_str()) == 0) throw std::runtime_error("bad hex number");
    return value;
}

}  // namespace

ClientCrypter::ClientCrypter(const std::string& modulusHex, const std::string& exponentHex) {
    BIGNUM* n = FromHex(modulusHex);
    BIGNUM* e = FromHex(exponentHex);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    // The && chain runs fromdata only when params and context exist; on failure key_ stays null
    // and the constructor throws.
    const bool ok = params && context && EVP_PKEY_fromdata_init(context) == 1 &&
                    EVP_PKEY_fromdata(context, &key_, EVP_PKEY_PUBLIC_KEY, params) == 1;
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    BN_free(n);
    BN_free(e);
    if (!ok) throw std::runtime_error("cannot build the RSA public key");
}

ClientCrypter::~ClientCrypter() { EVP_PKEY_free(key_); }

std::string ClientCrypter::EncryptBlocks(const std::string& password) const {
    std::string blocks;
    // An empty password gives no pieces and so an empty result.
    for (size_t offset = 0; offset < password.size(); offset += kPieceBytes) {
        const std::string piece = password.substr(offset, kPieceBytes);
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr);
        size_t length = 0;
        // The first encrypt call, with a null output, asks only for the block size.
        bool ok = context && EVP_PKEY_encrypt_init(context) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_encrypt(context, nullptr, &length,
                                   reinterpret_cast<const unsigned char*>(piece.data()), piece.size()) == 1;
        // length is an upper bound, so the block is trimmed after the real call.
        std::string block(length, '\0');
        ok = ok && EVP_PKEY_encrypt(context, reinterpret_cast<unsigned char*>(block.data()), &length,
                                    reinterpret_cast<const unsigned char*>(piece.data()), piece.size()) == 1;
        EVP_PKEY_CTX_free(context);
        if (!ok) throw std::runtime_error("RSA encryption failed");
        block.resize(length);
        blocks += block;
    }
    return blocks;
}

std::string ClientCrypter::EncryptPassword(const std::string& password) const {
    return Base64(EncryptBlocks(password));
}

std::string ClientCrypter::Base64(const std::string& bytes) {
    // Four characters per three bytes, rounded up, plus one for the NUL EVP_EncodeBlock writes;
    // 128 bytes need 172 + 1.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

void ClientCrypter::ParseSettings(const std::string& text, std::string& modulusHex,
                                  std::string& exponentHex) {
    std::istringstream lines(text);
    std::string key, equals, value;
    // Cleared so a key that never appears leaves an empty text.
    modulusHex.clear();
    exponentHex.clear();
    // Words are read three at a time, so "=" must stand between spaces; a triple without "=" in
    // the middle is skipped, and a later line wins over an earlier one.
    while (lines >> key >> equals >> value) {
        if (equals != "=") continue;
        if (key == "account_rsa_modulus") modulusHex = value;
        if (key == "account_rsa_exponent") exponentHex = value;
    }
}

}  // namespace yundrive::test
