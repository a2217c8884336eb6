#pragma once

#include <optional>
#include <string>

#include "DriveDatabase.h"
#include "UserRecord.h"

namespace yundrive {

/// The users table. Thread-safe: each call holds the database lock.
class UserStore {
public:
    explicit UserStore(DriveDatabase& database);

    /// Adds an account and returns its id. Throws std::runtime_error when the user name is taken,
    /// DatabaseError on other failures. `record.id` and `record.usedCap` are ignored (new accounts
    /// start with nothing stored).
    int64_t Add(const UserRecord& record, int64_t createdAt);

    /// The account with this exact user name (byte comparison), if any.
    std::optional<UserRecord> FindByName(const std::string& username);

    /// The account with this id, if any.
    std::optional<UserRecord> FindById(int64_t id);

private:
    DriveDatabase& database_;
};

}  // namespace yundrive
