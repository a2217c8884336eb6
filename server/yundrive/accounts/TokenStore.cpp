/*
 * Issues and checks bearer tokens: a token is 32 random bytes as lower-case hex, and only the
 * SHA-256 hex of that text is stored, so Check hashes the presented text and looks that up. Each
 * database step runs under the database lock. Expired rows are deleted when Check meets one, and
 * in bulk on each Issue.
 */
#include "TokenStore.h"

#include <openssl/sha.h>

#include <stdexcept>

#include "Codec.h"
#include "SecureRandom.h"
#include "UnixTime.h"

namespace yundrive {

TokenStore::TokenStore(DriveDatabase& database, int64_t lifetime, Clock clock)
    : database_(database), lifetime_(lifetime), clock_(clock ? std::move(clock) : Clock(&UnixTime::Now)) {
    // Refused here so that every issued token's expires_at is later than its issued_at.
    if (lifetime_ <= 0) throw std::invalid_argument("token lifetime must be positive");
}

bool TokenStore::IsWellFormed(const std::string& token) {
    if (token.size() != static_cast<size_t>(kTokenBytes) * 2) return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string TokenStore::StoredForm(const std::string& token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return Codec::ToHex(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

std::string TokenStore::Issue(int64_t userId) {
    const std::string token = Codec::ToHex(SecureRandom::Bytes(kTokenBytes));
    const int64_t now = clock_();
    auto guard = database_.Lock();
    PurgeExpiredLocked(now);
    auto insert = database_.Prepare(
        "INSERT INTO tokens (token_hash, user_id, issued_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, StoredForm(token)).Bind(2, userId).Bind(3, now).Bind(4, now + lifetime_);
    insert.Run();
    return token;
}

std::optional<int64_t> TokenStore::Check(const std::string& token) {
    // Anything but 64 lower-case hex characters is rejected before hashing, so malformed input
    // never reaches the database.
    if (!IsWellFormed(token)) return std::nullopt;
    const std::string stored = StoredForm(token);
    const int64_t now = clock_();
    auto guard = database_.Lock();
    auto query = database_.Prepare("SELECT user_id, expires_at FROM tokens WHERE token_hash = ?1");
    query.Bind(1, stored);
    if (!query.Step()) return std::nullopt;
    const int64_t userId = query.ColumnInt(0);
    const int64_t expiresAt = query.ColumnInt(1);
    // Example: issued at 1000 with lifetime 3600, expires_at is 4600; a check at 4600 still
    // returns the user, and one at 4601 deletes the row.
    if (now <= expiresAt) return userId;
    auto remove = database_.Prepare("DELETE FROM tokens WHERE token_hash = ?1");
    remove.Bind(1, stored);
    remove.Run();
    return std::nullopt;
}

int TokenStore::PurgeExpired() {
    const int64_t now = clock_();
    auto guard = database_.Lock();
    return PurgeExpiredLocked(now);
}

int TokenStore::PurgeExpiredLocked(int64_t now) {
    // Strict less-than matches Check: a row whose expires_at equals now is still valid and is
    // kept.
    auto remove = database_.Prepare("DELETE FROM tokens WHERE expires_at < ?1");
    remove.Bind(1, now);
    remove.Run();
    return database_.Changes();
}

}  // namespace yundrive
