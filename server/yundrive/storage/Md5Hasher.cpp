/*
 * Computes MD5 through an OpenSSL EVP context. A failed setup leaves the context null, and then
 * Add returns false and Hex returns empty without calling OpenSSL.
 */
#include "Md5Hasher.h"

#include <openssl/evp.h>

#include "Codec.h"

namespace yundrive {

Md5Hasher::Md5Hasher() : context_(EVP_MD_CTX_new()) {
    if (context_ && EVP_DigestInit_ex(context_, EVP_md5(), nullptr) == 1) return;
    EVP_MD_CTX_free(context_);
    context_ = nullptr;
}

Md5Hasher::~Md5Hasher() { EVP_MD_CTX_free(context_); }

bool Md5Hasher::Add(const char* data, size_t size) {
    return context_ && EVP_DigestUpdate(context_, data, size) == 1;
}

std::string Md5Hasher::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context_ || EVP_DigestFinal_ex(context_, digest, &length) != 1) return {};
    // MD5 yields 16 digest bytes, which ToHex turns into 32 hex digits.
    return Codec::ToHex(std::string(reinterpret_cast<const char*>(digest), length));
}

}  // namespace yundrive
