// The server side of OWG/WireGuard for many peers over one socket and one
// TUN: incoming datagrams find their peer by receiver index (initiations by
// the static key they carry), outgoing packets by allowed IPs. Initiations
// under load are answered with a cookie first. One thread drives it.
#pragma once

#include "service/owg-server/owg-config.h"
#include "service/owg-server/owg-peer.h"
#include "service/wg/engine/responder.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoOwg {

class OwgServer
{
public:
    using Output = OwgPeer::Output;
    using Log = OwgPeer::Log;

    OwgServer(Output* output, Log log);

    // Takes a configuration; on a reload the peers whose public and preshared
    // keys stay keep their sessions and endpoints.
    void apply(const ServerConfig& config);
    void receiveDatagram(const uint8_t* data, size_t len, const OrvoPlatform::UdpEndpoint& from);
    // A packet read from the TUN; sent at once.
    void routePacket(const uint8_t* data, size_t len);
    // As routePacket, but held with its peer's other packets until
    // sendQueued (or until the peer holds a full batch).
    void queuePacket(const uint8_t* data, size_t len);
    // Seals what each peer holds and sends it, a peer's datagrams together.
    void sendQueued();
    void tick();

    // One `show` line per peer, in configuration order, each ending in "\n".
    std::string statusText() const;
    size_t peerCount() const { return peers.size(); }
    // Initiations per second above which mac2 is required; 0 requires it always.
    void setLoadThreshold(unsigned perSecond) { loadThreshold = perSecond; }

private:
    struct Route
    {
        IpPrefix prefix;
        OwgPeer* peer;
    };

    bool handleInitiation(const uint8_t* data, size_t len, size_t offset,
                          const OrvoPlatform::UdpEndpoint& from);
    bool underLoad(uint64_t nowMs);
    OwgPeer* peerByIndex(uint32_t index);
    OwgPeer* peerByKey(const OrvoWg::Key& key) const;
    OwgPeer* routeOf(const uint8_t* data, size_t len) const;
    void rebuildRoutes();
    void sendCookieReply(const uint8_t* initiation, const OrvoPlatform::UdpEndpoint& from, uint64_t nowMs);

    Output* output;
    Log log;
    ServerConfig cfg;
    bool configured = false;
    OrvoWg::Responder responder;
    std::vector<std::unique_ptr<OwgPeer>> peers;
    std::vector<Route> routes; // longest prefix first
    std::unordered_map<uint32_t, OwgPeer*> indexCache;
    std::vector<OwgPeer*> holding; // peers with queued packets
    unsigned loadThreshold;
    uint64_t loadWindowMs = 0;
    unsigned initiationsInWindow = 0;
};

} // namespace OrvoOwg
