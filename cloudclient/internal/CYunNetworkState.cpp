/*
 * Holds, for the whole process, the proxy settings that requests read when they are set up, plus a
 * network-break detector fed by RecordPerformResult after each perform. The break and restore
 * handlers run through CallHandler, which swallows anything they throw.
 */
#include "internal/CYunNetworkState.h"

#include <curl/curl.h>

#include "platform/Clock.h"

namespace vornelyun {

CYunNetworkState& CYunNetworkState::Instance() {
    static CYunNetworkState state;
    return state;
}

void CYunNetworkState::EnableProxy(const std::wstring& address, const std::wstring& credentials) {
    proxyEnabled_ = true;
    proxyAddress_ = address;
    proxyCredentials_ = credentials;
}

void CYunNetworkState::DisableProxy() {
    proxyEnabled_ = false;
    proxyAddress_.clear();
    proxyCredentials_.clear();
}

void CYunNetworkState::SetHandlers(VornelYunNetHandler onBreak, VornelYunNetHandler onRestore) {
    onBreak_ = onBreak;
    onRestore_ = onRestore;
}

bool CYunNetworkState::IsConnectionFailure(int curlCode) {
    return curlCode == CURLE_COULDNT_RESOLVE_PROXY || curlCode == CURLE_COULDNT_RESOLVE_HOST ||
           curlCode == CURLE_COULDNT_CONNECT;
}

void CYunNetworkState::RecordPerformResult(int curlCode) {
    if (IsConnectionFailure(curlCode)) {
        const std::int64_t now = platform::NowSeconds();
        // The first connection failure only arms the detector and records when it happened.
        if (!failureArmed_) {
            failureArmed_ = true;
            firstFailureTime_ = now;
        } else if (!networkBroken_) {
            // The second failure always disarms; it only breaks when it came soon enough.
            failureArmed_ = false;
            // With the first failure at t=100, a second at 115 (15 < 20) breaks the network. A
            // second at 125 only disarms, and the next failure arms again.
            if (now - firstFailureTime_ < kBreakWindowSeconds) {
                networkBroken_ = true;
                CallHandler(onBreak_);
            }
        }
        return;
    }
    // Any other code, success included, ends a break and calls onRestore once.
    if (networkBroken_) {
        networkBroken_ = false;
        CallHandler(onRestore_);
    }
}

void CYunNetworkState::CallHandler(VornelYunNetHandler handler) {
    if (!handler) return;
    // The handler is the caller's code; whatever it throws must not leave a library operation.
    try {
        handler();
    } catch (...) {
    }
}

// The private constructor is reachable here, so assigning a fresh instance restores every default.
void CYunNetworkState::ResetForTesting() { *this = CYunNetworkState(); }

}  // namespace vornelyun
