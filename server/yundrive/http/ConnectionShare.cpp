/*
 * Counts each peer's connections under one mutex. PeerOf turns an address into a peer key, Take
 * reserves a slot for that key and Give releases it. An entry is erased when its count reaches
 * zero, so the map only holds peers that have connections.
 */
#include "ConnectionShare.h"

#include <algorithm>

namespace yundrive {

namespace {

/// Bytes of an IPv6 address that name its network.
constexpr size_t kNetworkBytes = 8;

}  // namespace

// A perPeer of 0 becomes 1, so every peer may hold at least one connection.
ConnectionShare::ConnectionShare(size_t perPeer) : perPeer_(std::max<size_t>(1, perPeer)) {}

std::string ConnectionShare::PeerOf(const boost::asio::ip::address& address) {
    if (address.is_v4()) return address.to_string();
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // Zeroing the last 8 bytes keeps only the /64 prefix: 2001:db8::1 and 2001:db8::2 both become
    // "2001:db8::/64".
    std::fill(bytes.begin() + kNetworkBytes, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

bool ConnectionShare::Take(const std::string& peer) {
    std::lock_guard<std::mutex> guard(mutex_);
    // operator[] gives a new peer a count of 0. Because perPeer_ is at least 1, that first Take
    // always succeeds.
    size_t& held = held_[peer];
    if (held >= perPeer_) return false;
    ++held;
    return true;
}

void ConnectionShare::Give(const std::string& peer) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = held_.find(peer);
    // A Give for a peer with no count is ignored.
    if (found == held_.end()) return;
    if (--found->second == 0) held_.erase(found);
}

size_t ConnectionShare::Held(const std::string& peer) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = held_.find(peer);
    return found == held_.end() ? 0 : found->second;
}

}  // namespace yundrive
