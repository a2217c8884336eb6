/*
 * Builds an RSA public key from hexadecimal modulus and exponent texts through OpenSSL's
 * parameter-builder API. It then encrypts a password piece by piece with PKCS #1 v1.5 padding and
 * Base64-encodes the joined blocks. The constructor either stores a usable key or leaves key_
 * null. EncryptPassword refuses to run without a key, and the destructor frees whatever key was
 * stored.
 */
#include "internal/Crypter.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/TextCodec.h"

namespace vornelyun {
namespace {

struct BignumFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct ParamBuildFree {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

// Whole text hexadecimal digits (no sign, no prefix), or null.
Bignum ParseHex(const std::string& hex) {
    // Screening the characters first rules out a sign or "0x", which BN_hex2bn would otherwise
    // treat differently or stop at.
    if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return nullptr;
    BIGNUM* raw = nullptr;
    const int used = BN_hex2bn(&raw, hex.c_str());
    // Takes ownership before the length check, so the number is freed on every return path.
    Bignum number(raw);
    // BN_hex2bn returns how many digits it used; anything less than the whole text means the text
    // was not entirely hexadecimal.
    if (used <= 0 || static_cast<std::size_t>(used) != hex.size()) return nullptr;
    return number;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return std::string();
    // Four characters per three bytes, rounded up, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. For example, 128 bytes need 4 * 43 = 172 characters plus 1; the
    // resize then drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

}  // namespace

Crypter::Crypter(const std::string& modulusHex, const std::string& exponentHex) {
    const Bignum modulus = ParseHex(modulusHex);
    const Bignum exponent = ParseHex(exponentHex);
    // Every early return leaves key_ null, so HasKey reports the failure. The modulus must be
    // exactly 1024 bits, because the block-size constants assume it.
    if (!modulus || !exponent || BN_num_bits(modulus.get()) != kKeyBits || BN_is_zero(exponent.get())) return;

    std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()))
        return;
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0) return;
    EVP_PKEY* key = nullptr;
    // Only n and e are given, so the key is built as public-only (EVP_PKEY_PUBLIC_KEY).
    if (EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) return;
    key_ = key;
}

Crypter::~Crypter() { EVP_PKEY_free(key_); }

bool Crypter::EncryptPassword(const std::wstring& password, std::string& base64) const {
    if (!key_) return false;
    // Wide -> narrow code page -> wide -> UTF-8; with UTF-8 as the narrow code page nothing is lost.
    const std::string bytes = platform::WideToUtf8(platform::AnsiToWide(platform::WideToAnsi(password)));
    if (bytes.empty()) {
        base64.clear();
        return true;
    }

    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return false;

    std::vector<unsigned char> blocks;
    // Reserves one 128-byte block per started piece. For example, 118 bytes give (118 + 116) / 117
    // = 2 blocks, which is 256 bytes.
    blocks.reserve((bytes.size() + kPieceBytes - 1) / kPieceBytes * kBlockBytes);
    for (std::size_t start = 0; start < bytes.size(); start += kPieceBytes) {
        const std::size_t pieceLength = std::min(kPieceBytes, bytes.size() - start);
        unsigned char block[kBlockBytes];
        std::size_t blockLength = sizeof block;
        // Each call pads one piece of at most 117 bytes to a full block. Any other output length
        // fails the whole encryption, so `base64` is left untouched.
        if (EVP_PKEY_encrypt(context.get(), block, &blockLength,
                             reinterpret_cast<const unsigned char*>(bytes.data()) + start,
                             pieceLength) <= 0 ||
            blockLength != kBlockBytes)
            return false;
        blocks.insert(blocks.end(), block, block + kBlockBytes);
    }
    base64 = Base64(blocks);
    return true;
}

}  // namespace vornelyun
