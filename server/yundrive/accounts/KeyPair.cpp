/*
 * Wraps an OpenSSL EVP_PKEY RSA key. The key is either generated or read from a PEM file, and it
 * can be written to a new owner-only file, export its public modulus and exponent as hex, and
 * decrypt single PKCS #1 v1.5 blocks. The raw key passes to KeyPair through the private
 * constructor, and scoped deleters free the other OpenSSL objects, including when an exception is
 * thrown. Setup failures throw std::runtime_error with OpenSSL's reason attached; decryption
 * failures return no value and clear the error queue.
 */
#include "KeyPair.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "Codec.h"

namespace yundrive {

namespace {

/// Longest key file accepted, bytes (a 1024-bit PEM key is under 1 KiB; 16384-bit about 13 KiB).
constexpr std::streamsize kMaxKeyFileBytes = 64 * 1024;

// Reports the earliest queued OpenSSL error and empties the queue, so later messages do not pick
// up stale errors; with an empty queue only the caller's text is returned.
std::string OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return what + " (" + text + ")";
}

struct BignumDeleter {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumDeleter>;

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

struct ContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, ContextDeleter>;

// With value null, EVP_PKEY_get_bn_param allocates a new BIGNUM, which the Bignum wrapper then
// frees.
Bignum GetParameter(const EVP_PKEY* key, const char* name) {
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1)
        throw std::runtime_error(OpenSslError("RSA key read failed"));
    return Bignum(value);
}

}  // namespace

void KeyPair::KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

KeyPair::KeyPair(EVP_PKEY* key) : key_(key) {}
KeyPair::KeyPair(KeyPair&&) noexcept = default;
KeyPair& KeyPair::operator=(KeyPair&&) noexcept = default;
KeyPair::~KeyPair() = default;

KeyPair KeyPair::Generate(int bits) {
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(bits));
    if (key == nullptr) throw std::runtime_error(OpenSslError("RSA key generation failed"));
    return KeyPair(key);
}

KeyPair KeyPair::LoadPrivateKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the key file " + path + ": " + std::strerror(errno));
    // Reads one byte past the limit to detect oversized files: a full 64 KiB + 1 byte read means
    // the file is too large, and gcount shrinks the buffer to the real size of smaller files.
    std::string pem(static_cast<size_t>(kMaxKeyFileBytes) + 1, '\0');
    in.read(pem.data(), kMaxKeyFileBytes + 1);
    pem.resize(static_cast<size_t>(in.gcount()));
    if (pem.size() > static_cast<size_t>(kMaxKeyFileBytes)) {
        throw std::runtime_error("the key file " + path + " is too large to be a key");
    }
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) throw std::runtime_error(OpenSslError("out of memory"));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (key == nullptr)
        throw std::runtime_error(OpenSslError("the key file " + path + " holds no private key"));
    // Wrapped before the RSA check so the key is freed if that check throws.
    KeyPair pair(key);
    if (EVP_PKEY_is_a(key, "RSA") != 1)
        throw std::runtime_error("the key file " + path + " holds no RSA key");
    return pair;
}

void KeyPair::WritePrivateKeyFile(const std::string& path) const {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw std::runtime_error(OpenSslError("writing the private key failed"));
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);

    // O_EXCL makes creation fail on an existing file instead of replacing it, and mode 0600 is
    // applied at creation rather than afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    long written = 0;
    // Loops over short writes and retries on EINTR; on any other failure the partial file is
    // removed so no truncated key is left behind.
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, static_cast<size_t>(size - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            throw std::runtime_error("cannot write " + path + ": " + reason);
        }
        written += n;
    }
    // fsync comes before close so the key is on disk before success is reported; if either call
    // fails, the file is removed.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

std::string KeyPair::ModulusHex() const {
    const Bignum modulus = GetParameter(key_.get(), OSSL_PKEY_PARAM_RSA_N);
    // Padding to BlockBytes keeps leading zero bytes, so a 1024-bit modulus always gives 256 hex
    // digits.
    std::string bytes(static_cast<size_t>(BlockBytes()), '\0');
    if (BN_bn2binpad(modulus.get(), reinterpret_cast<unsigned char*>(bytes.data()), BlockBytes()) < 0) {
        throw std::runtime_error("RSA modulus does not fit the key size");
    }
    return Codec::ToHex(bytes);
}

std::string KeyPair::ExponentHex() const {
    const Bignum exponent = GetParameter(key_.get(), OSSL_PKEY_PARAM_RSA_E);
    // Uses only the bytes the exponent needs: 65537 takes 3 bytes and gives "010001".
    std::string bytes(static_cast<size_t>(BN_num_bytes(exponent.get())), '\0');
    BN_bn2bin(exponent.get(), reinterpret_cast<unsigned char*>(bytes.data()));
    return Codec::ToHex(bytes);
}

int KeyPair::BlockBytes() const { return EVP_PKEY_get_size(key_.get()); }

std::optional<std::string> KeyPair::DecryptBlock(const std::string& block) const {
    if (block.size() != static_cast<size_t>(BlockBytes())) return std::nullopt;
    KeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(block.data());
    size_t length = 0;
    // The first call, with a null output buffer, only reports the buffer size; the second writes
    // the plaintext and sets length to its real size, which the resize then applies.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &length, in, block.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::string plain(length, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in,
                         block.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

}  // namespace yundrive
