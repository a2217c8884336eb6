#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "DriveDatabase.h"

namespace yundrive {

/// Login tokens: random bearer tokens that expire. Only the SHA-256 of a token is stored, so the
/// database never holds a token that could be replayed. Thread-safe: each call holds the
/// database lock.
///
/// Times are whole seconds: a token issued during second T with lifetime L is accepted up to and
/// including second T + L, so it lives at least L seconds (and less than L + 1).
class TokenStore {
public:
    /// Seconds since 1970; replaced in tests to move time without waiting.
    using Clock = std::function<int64_t()>;

    /// Random bytes per token; the token text is their lower-case hex (64 characters).
    static constexpr int kTokenBytes = 32;
    /// Default lifetime of a token, seconds.
    static constexpr int64_t kDefaultLifetime = 3600;

    /// `lifetime` in seconds (> 0); `clock` defaults to the system clock.
    TokenStore(DriveDatabase& database, int64_t lifetime, Clock clock = {});

    /// Issues a new token for the user, valid for the lifetime from now, and purges the expired
    /// ones. Returns the token text (the only time it exists outside the client).
    std::string Issue(int64_t userId);

    /// The user id of a valid token. No value for an unknown or malformed token or one whose
    /// lifetime is over (an expired token is deleted when it is met).
    std::optional<int64_t> Check(const std::string& token);

    /// Deletes every expired token; returns how many were deleted.
    int PurgeExpired();

    /// True when `token` has the form this store issues (64 lower-case hex digits).
    static bool IsWellFormed(const std::string& token);

    /// The stored form of a token: SHA-256 of its text, as lower-case hex.
    static std::string StoredForm(const std::string& token);

private:
    int PurgeExpiredLocked(int64_t now);

    DriveDatabase& database_;
    int64_t lifetime_;
    Clock clock_;
};

}  // namespace yundrive
