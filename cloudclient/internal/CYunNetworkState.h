#pragma once
#include <cstdint>
#include <string>

#include "session/VornelYunNetwork.h"

namespace vornelyun {

// The process-wide network switches: the proxy, and the network-break detector with its
// handlers. One instance per process, shared by every exchange; no locking (the client is
// used from one thread at a time).
class CYunNetworkState {
public:
    // Two connection-level failures closer together than this mark the network broken.
    static constexpr std::int64_t kBreakWindowSeconds = 20;

    static CYunNetworkState& Instance();

    void EnableProxy(const std::wstring& address, const std::wstring& credentials);
    void DisableProxy();
    bool ProxyEnabled() const { return proxyEnabled_; }
    const std::wstring& ProxyAddress() const { return proxyAddress_; }
    const std::wstring& ProxyCredentials() const { return proxyCredentials_; }

    void SetHandlers(VornelYunNetHandler onBreak, VornelYunNetHandler onRestore);

    // Feeds the libcurl result of one perform to the detector; the clock is platform::NowSeconds().
    void RecordPerformResult(int curlCode);

    // True for the libcurl results that mean the network itself is unreachable (5, 6, 7).
    static bool IsConnectionFailure(int curlCode);

    bool FailureArmed() const { return failureArmed_; }
    std::int64_t FirstFailureTime() const { return firstFailureTime_; }
    bool NetworkBroken() const { return networkBroken_; }

    // Back to the state at process start (proxy off, no handlers, detector idle). For tests.
    void ResetForTesting();

private:
    CYunNetworkState() = default;
    static void CallHandler(VornelYunNetHandler handler);

    bool proxyEnabled_ = false;
    std::wstring proxyAddress_;
    std::wstring proxyCredentials_;
    VornelYunNetHandler onBreak_ = nullptr;
    VornelYunNetHandler onRestore_ = nullptr;
    bool failureArmed_ = false;
    std::int64_t firstFailureTime_ = 0;
    bool networkBroken_ = false;
};

}  // namespace vornelyun
