/*
 * Keeps per-address and per-account failure records under one mutex. WaitMs reads them, Failed and
 * Succeeded update them, and Count and Prune keep each table within maxEntries. A record's wait
 * ends at its last failure time plus a delay that doubles with each failure past the free ones,
 * capped per table.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace yundrive {

namespace {

/// Doublings beyond which the wait is at its cap anyway (keeps the shift defined).
constexpr int kMaxDoublings = 30;

int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string PairKey(const std::string& account, const std::string& address) {
    return account + '\n' + address;
}

}  // namespace

LoginThrottle::LoginThrottle(const LoginPolicy& policy, Clock clock)
    : policy_(policy), clock_(clock ? std::move(clock) : Clock(MonotonicMs)) {}

// With the default policy, 4 failures give 0, 5 give over 0 and 1000 ms, and 6 give 2000 ms; the
// address cap of 300000 ms is first hit at 9 over (512000 ms, capped).
int64_t LoginThrottle::Delay(const Record& record, int64_t cap) const {
    const int over = record.failures - policy_.freeFailures;
    if (over < 0) return 0;
    const int doublings = std::min(over, kMaxDoublings);
    return std::min(cap, policy_.firstDelayMs << doublings);
}

int64_t LoginThrottle::Remaining(const std::map<std::string, Record>& table, const std::string& key,
                                 int64_t cap, int64_t now) const {
    const auto found = table.find(key);
    if (found == table.end()) return 0;
    // Clamped at 0 once the delay has passed: a last failure at 10000 with a 2000 ms delay leaves
    // 500 at time 11500.
    return std::max<int64_t>(0, found->second.lastFailure + Delay(found->second, cap) - now);
}

int64_t LoginThrottle::WaitMs(const std::string& address, const std::string& account) {
    std::lock_guard<std::mutex> guard(mutex_);
    const int64_t now = clock_();
    int64_t wait = Remaining(addresses_, address, policy_.maxAddressDelayMs, now);
    // An address that has logged in to this account before skips the account wait but still faces
    // its own address wait.
    if (knownPairs_.count(PairKey(account, address)) == 0) {
        wait = std::max(wait, Remaining(accounts_, account, policy_.maxAccountDelayMs, now));
    }
    return wait;
}

void LoginThrottle::Count(std::map<std::string, Record>& table, const std::string& key, int64_t now) {
    auto found = table.find(key);
    if (found == table.end()) {
        // Only inserting a new key can grow the table, so pruning happens only here.
        if (table.size() >= policy_.maxEntries) Prune(table, now);
        found = table.emplace(key, Record()).first;
    } else if (now - found->second.lastFailure > policy_.forgetAfterMs) {
        found->second = Record();
    }
    ++found->second.failures;
    found->second.lastFailure = now;
}

void LoginThrottle::Prune(std::map<std::string, Record>& table, int64_t now) {
    for (auto it = table.begin(); it != table.end();) {
        it = now - it->second.lastFailure > policy_.forgetAfterMs ? table.erase(it) : std::next(it);
    }
    // Still full of recent entries: drop the oldest half, so that the bound holds under a flood.
    if (table.size() >= policy_.maxEntries) {
        std::vector<int64_t> times;
        times.reserve(table.size());
        for (const auto& entry : table) times.push_back(entry.second.lastFailure);
        // nth_element places the median failure time at the midpoint; erasing every entry at or
        // before it removes at least half, and more when times tie.
        std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
        const int64_t median = times[times.size() / 2];
        for (auto it = table.begin(); it != table.end();) {
            it = it->second.lastFailure <= median ? table.erase(it) : std::next(it);
        }
    }
}

void LoginThrottle::Failed(const std::string& address, const std::string& account) {
    std::lock_guard<std::mutex> guard(mutex_);
    const int64_t now = clock_();
    Count(addresses_, address, now);
    Count(accounts_, account, now);
}

size_t LoginThrottle::TrackedEntries() {
    std::lock_guard<std::mutex> guard(mutex_);
    return addresses_.size() + accounts_.size();
}

void LoginThrottle::Succeeded(const std::string& address, const std::string& account) {
    std::lock_guard<std::mutex> guard(mutex_);
    addresses_.erase(address);
    accounts_.erase(account);
    // The known-pair set stays bounded because it is dropped whole when full.
    if (knownPairs_.size() >= policy_.maxEntries) knownPairs_.clear();
    knownPairs_.insert(PairKey(account, address));
}

}  // namespace yundrive
