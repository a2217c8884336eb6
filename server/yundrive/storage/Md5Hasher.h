#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

namespace yundrive {

/// The MD5 of a byte stream given piece by piece (OpenSSL's, whose assembly is the fastest on one
/// core that the platform has). Not thread-safe: one thread at a time feeds it.
class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;

    /// False when the digest is not available (the crypto library refused it).
    bool Usable() const { return context_ != nullptr; }
    /// Adds `size` bytes at `data`; false when the crypto library failed.
    bool Add(const char* data, size_t size);
    /// The digest of everything added, as 32 lower-case hexadecimal digits; empty when the
    /// hasher is not usable. Ends the stream: nothing is to be added afterwards.
    std::string Hex();

private:
    evp_md_ctx_st* context_;
};

}  // namespace yundrive
