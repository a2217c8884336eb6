#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace yundrive {

/// How many of the server's connections each peer holds, so that one peer cannot take them all:
/// a peer at its share is refused further connections while the others are still served. A peer
/// is an IPv4 address or an IPv6 /64 network (one subscriber's usual allotment, so that walking
/// through the addresses of one network buys no more connections). Thread-safe.
class ConnectionShare {
public:
    /// At most `perPeer` connections (> 0) for each peer.
    explicit ConnectionShare(size_t perPeer);

    /// The peer that `address` belongs to.
    static std::string PeerOf(const boost::asio::ip::address& address);

    /// Counts a new connection of `peer`; false (nothing counted) when the peer holds its share.
    bool Take(const std::string& peer);

    /// Gives back a connection counted by Take.
    void Give(const std::string& peer);

    /// Connections `peer` holds now.
    size_t Held(const std::string& peer);

private:
    size_t perPeer_;
    std::mutex mutex_;
    std::unordered_map<std::string, size_t> held_;
};

}  // namespace yundrive
