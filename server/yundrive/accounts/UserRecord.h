#pragma once

#include <cstdint>
#include <string>

namespace yundrive {

/// One row of the users table: a drive account with its storage quota.
struct UserRecord {
    int64_t id = 0;            ///< row id; the account id shown to clients (as decimal text)
    std::string username;      ///< login name, UTF-8, unique
    std::string realname;      ///< full name, UTF-8, may be empty
    std::string passwordHash;  ///< PasswordHasher's encoded hash; never the password
    int64_t totalCap = 0;      ///< storage capacity, bytes
    int64_t usedCap = 0;       ///< bytes in use (kept by the storage service; 0 until it exists)
};

}  // namespace yundrive
