#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace yundrive {

/// The numbers of LoginThrottle, times in milliseconds.
struct LoginPolicy {
    int freeFailures = 5;
    int64_t firstDelayMs = 1000;
    int64_t maxAddressDelayMs = 5 * 60 * 1000;
    int64_t maxAccountDelayMs = 30 * 1000;
    int64_t forgetAfterMs = 15 * 60 * 1000;
    size_t maxEntries = 100000;
};

/// Slows down password guessing. Failed logins are counted per peer address and per account
/// name; after `freeFailures` failures each further attempt must wait twice as long as the one
/// before (1 s, 2 s, 4 s, ...), up to a cap. Refused attempts cost the server nothing (no
/// password hashing) and are not counted themselves.
///
/// A stranger must not be able to lock a user out: the per-account wait is capped short
/// (`maxAccountDelayMs`), and it does not apply at all to an address from which that account has
/// logged in successfully before. The per-address wait may grow longer, since it only holds back
/// the guesser's own address. Counts are forgotten `forgetAfterMs` after the last failure, and
/// the tables are bounded (`maxEntries`), so that a flood of names cannot fill memory.
/// Thread-safe.
class LoginThrottle {
public:
    /// Milliseconds on a monotonic clock; replaced in tests.
    using Clock = std::function<int64_t()>;

    explicit LoginThrottle(const LoginPolicy& policy = LoginPolicy(), Clock clock = {});

    /// Milliseconds this login attempt must still wait; 0 when it may go ahead.
    int64_t WaitMs(const std::string& address, const std::string& account);

    /// Counts a failed attempt.
    void Failed(const std::string& address, const std::string& account);

    /// A successful login: clears the address's count and the account's, and remembers the
    /// address as one the account uses.
    void Succeeded(const std::string& address, const std::string& account);

    /// Addresses and account names with a failure count (both tables together).
    size_t TrackedEntries();

private:
    struct Record {
        int failures = 0;
        int64_t lastFailure = 0;
    };
    int64_t Delay(const Record& record, int64_t cap) const;
    int64_t Remaining(const std::map<std::string, Record>& table, const std::string& key, int64_t cap,
                      int64_t now) const;
    void Count(std::map<std::string, Record>& table, const std::string& key, int64_t now);
    void Prune(std::map<std::string, Record>& table, int64_t now);

    LoginPolicy policy_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Record> addresses_;
    std::map<std::string, Record> accounts_;
    /// "account\naddress" pairs that have logged in.
    std::set<std::string> knownPairs_;
};

}  // namespace yundrive
