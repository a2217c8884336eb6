#pragma once

#include <cstdint>
#include <string>

namespace yundrive {

/// Download addresses that carry their own permission: a download request has no token, so the
/// address names the item, an expiry time and an HMAC-SHA256 over both made with a key that
/// never leaves the server process:
///
///     <base>/openapi/storage/download/<item id>/<expiry, seconds since 1970>/<signature, hex>
///
/// Whoever holds the address may fetch that item's content until the expiry, and nothing else.
/// The key is random per process (it is never stored), so a restart ends every address given
/// out before. Thread-safe.
class DownloadSigner {
public:
    static constexpr char kPathPrefix[] = "/openapi/storage/download/";

    /// `lifetime` of an address in seconds (> 0).
    explicit DownloadSigner(int64_t lifetime);

    /// The path (from kPathPrefix on) that lets its holder fetch `id` until now + lifetime.
    std::string PathFor(const std::string& id, int64_t now) const;

    /// The item id of a download path tail ("<id>/<expiry>/<signature>") whose signature holds
    /// and whose expiry has not passed at `now`; empty otherwise.
    std::string Check(const std::string& tail, int64_t now) const;

private:
    std::string Sign(const std::string& id, const std::string& expiry) const;

    std::string key_;
    int64_t lifetime_;
};

}  // namespace yundrive
