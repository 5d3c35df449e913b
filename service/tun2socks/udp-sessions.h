// UDP of the adapter: one SOCKS5 UDP association per application socket
// (address and port), opened on its first datagram and dropped after a minute
// without traffic. Answers come back as IPv4 packets written to the adapter.
#pragma once

#include "platform/ip-socket.h"
#include "platform/tun-queue.h"
#include "service/tun2socks/ip-packet.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace OrvoTun2socks {

class UdpSessions
{
public:
    static constexpr int kIdleMs = 60000;
    static constexpr size_t kQueueLimit = 64; // datagrams held while the association opens

    UdpSessions(OrvoPlatform::TunQueue& tun, OrvoPlatform::Ip4Endpoint proxy) : device(tun), proxyAt(proxy) {}

    // One datagram of the application, from the adapter's packet loop.
    void outbound(FlowAddress application, FlowAddress destination, const uint8_t* payload, size_t length);
    size_t size() const;

private:
    struct Session;
    using Key = uint64_t;
    static Key keyOf(FlowAddress a) { return uint64_t(a.address) << 16 | a.port; }

    void run(std::shared_ptr<Session> session);
    bool open(Session& s);
    void answer(Session& s, const uint8_t* data, size_t length);
    void forget(Key key, const Session* s);

    OrvoPlatform::TunQueue& device;
    OrvoPlatform::Ip4Endpoint proxyAt;
    mutable std::mutex lock; // guards the map and each session's queue and state
    std::map<Key, std::shared_ptr<Session>> sessions;
};

} // namespace OrvoTun2socks
