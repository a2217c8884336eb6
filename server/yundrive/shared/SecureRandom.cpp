/*
 * Fills a string of the requested size from OpenSSL's RAND_bytes and throws on failure; a zero
 * count returns an empty string without calling it.
 */
#include "SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace yundrive {

std::string SecureRandom::Bytes(size_t count) {
    std::string bytes(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the random number generator failed");
    }
    return bytes;
}

}  // namespace yundrive
