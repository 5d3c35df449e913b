/*
 * Steers datagrams and TUN packets to the peers that apply installs and owns. An incoming datagram
 * is recognised by length and type, matched to a peer and handed whole to that peer's receive,
 * which decides whether it authenticates. Outgoing packets are matched by destination address and
 * are either sent at once or held until sendQueued. The routes, the index cache and the holding
 * list keep raw pointers into the peer list, so apply empties or rebuilds them whenever that list
 * changes. Until the first apply, received datagrams are dropped.
 */
#include "service/owg-server/owg-server.h"

#include "platform/system-clock.h"
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <algorithm>

namespace OrvoOwg {

using OrvoCrypto::Detail::load32;

namespace {

// Initiations within one second past which a source must prove its address
// with a cookie before any Diffie-Hellman work is spent on it.
constexpr unsigned kDefaultLoadThreshold = 128;
// Packets a peer holds before they are sealed and sent without waiting for the read burst to end.
constexpr size_t kSendBatch = 128;

// Reads four bytes at `at`, so callers check the datagram's length first. Both ends of the range
// count as inside.
bool typeIn(const uint8_t* at, OrvoWg::Range r)
{
    const uint32_t t = load32(at);
    return t >= r.lo && t <= r.hi;
}

uint32_t randomIn(OrvoWg::Range r)
{
    if (r.hi <= r.lo) return r.lo;
    uint32_t v;
    OrvoCrypto::randomBytes(&v, sizeof v);
    // The span is computed in 64 bits because the full range 0 to 0xFFFFFFFF holds 2^32 values,
    // which would wrap to 0 in 32 bits and make the modulo divide by zero. With lo 5 and hi 8 the
    // span is 4, so v = 10 gives 5 + 2 = 7.
    return r.lo + uint32_t(v % (uint64_t(r.hi) - r.lo + 1));
}

// The bytes a cookie binds: the source address and port.
std::array<uint8_t, 18> sourceBytes(const OrvoPlatform::UdpEndpoint& from)
{
    std::array<uint8_t, 18> b{};
    std::copy(from.address.begin(), from.address.end(), b.begin());
    b[16] = uint8_t(from.port >> 8);
    b[17] = uint8_t(from.port);
    return b;
}

} // namespace

OwgServer::OwgServer(Output* output, Log log)
    : output(output), log(std::move(log)), loadThreshold(kDefaultLoadThreshold)
{
}

OwgPeer* OwgServer::peerByKey(const OrvoWg::Key& key) const
{
    for (const auto& p : peers)
        if (p->config().publicKey == key) return p.get();
    return nullptr;
}

void OwgServer::apply(const ServerConfig& config)
{
    sendQueued(); // nothing held may outlive its peer
    // Another identity or framing invalidates every session.
    const bool keep =
        configured && config.privateKey == cfg.privateKey && sameObfuscation(config.obf, cfg.obf);
    // Peers that may survive wait here while the list is rebuilt in the new configuration's order.
    // Those not claimed below are destroyed on return, after the routes to them are gone.
    std::vector<std::unique_ptr<OwgPeer>> old;
    if (keep)
        old.swap(peers);
    else if (configured && log)
        log("private key or obfuscation changed: every session starts anew");
    peers.clear();
    indexCache.clear();
    cfg = config;
    responder.configure(cfg.privateKey);
    for (const PeerConfig& pc : cfg.peers) {
        // A peer is carried over only if its public key, preshared key and keepalive are
        // unchanged. Entries already moved out are null, hence the test of p first; a key listed
        // twice gets a second, new peer.
        auto same = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<OwgPeer>& p) {
            return p && p->config().publicKey == pc.publicKey &&
                   p->config().presharedKey == pc.presharedKey &&
                   p->config().persistentKeepalive == pc.persistentKeepalive;
        });
        if (same != old.end()) {
            (*same)->updateAllowedIps(pc.allowedIps);
            peers.push_back(std::move(*same));
        } else {
            peers.push_back(std::make_unique<OwgPeer>(pc, cfg.privateKey, cfg.obf, output, log));
        }
    }
    configured = true;
    rebuildRoutes();
}

void OwgServer::rebuildRoutes()
{
    routes.clear();
    for (const auto& p : peers)
        for (const IpPrefix& prefix : p->config().allowedIps)
            routes.push_back({prefix.network(), p.get()});
    // With longer prefixes first, the first match in routeOf is the most specific. The sort is
    // stable, so of two equal prefixes the one configured earlier wins.
    std::stable_sort(routes.begin(), routes.end(),
                     [](const Route& a, const Route& b) { return a.prefix.bits > b.prefix.bits; });
}

OwgPeer* OwgServer::peerByIndex(uint32_t index)
{
    const auto hit = indexCache.find(index);
    // A cached peer may have given up the index since, so a hit counts only if the peer still owns
    // it; otherwise the peers are searched again.
    if (hit != indexCache.end() && hit->second->ownsIndex(index)) return hit->second;
    // Bounds the cache against stale indices: with 10 peers it is emptied once it holds more than
    // 144 entries. Misses are not cached.
    if (indexCache.size() > 8 * peers.size() + 64) indexCache.clear();
    for (const auto& p : peers) {
        if (p->ownsIndex(index)) {
            indexCache[index] = p.get();
            return p.get();
        }
    }
    return nullptr;
}

bool OwgServer::underLoad(uint64_t nowMs)
{
    if (nowMs - loadWindowMs >= 1000) {
        loadWindowMs = nowMs;
        initiationsInWindow = 0;
    }
    // Counts this initiation as well. At a threshold of 128 the 129th in a window is the first
    // under load; at 0 the very first is.
    return ++initiationsInWindow > loadThreshold;
}

void OwgServer::sendCookieReply(const uint8_t* initiation, const OrvoPlatform::UdpEndpoint& from,
                                uint64_t nowMs)
{
    const size_t prefix = size_t(std::max(cfg.obf.S3, 0));
    std::vector<uint8_t> d(prefix + OrvoWg::Protocol::kCookieReplySize);
    // The random prefix has the S3 length that receiveDatagram skips for this kind; the reply
    // proper starts right after it.
    OrvoCrypto::randomBytes(d.data(), prefix);
    const auto source = sourceBytes(from);
    responder.cookieReply(initiation, source.data(), source.size(), randomIn(cfg.obf.H3), d.data() + prefix,
                          nowMs);
    output->sendDatagram(from, d.data(), d.size());
}

bool OwgServer::handleInitiation(const uint8_t* data, size_t len, size_t offset,
                                 const OrvoPlatform::UdpEndpoint& from)
{
    const uint8_t* msg = data + offset;
    const size_t size = OrvoWg::Protocol::kInitiationSize;
    // mac1 is checked before counting, so datagrams that fail it neither use up the load window
    // nor draw a reply.
    if (!responder.mac1Valid(msg, size)) return false;
    const uint64_t now = OrvoPlatform::SystemClock::bootTimeMs();
    const auto source = sourceBytes(from);
    // underLoad stands first so that it counts each initiation that passed mac1, even one with a
    // valid mac2. The cookie reply goes out before initiatorStatic, whose key agreement is the
    // cost being avoided.
    if (underLoad(now) && !responder.mac2Valid(msg, size, source.data(), source.size(), now)) {
        sendCookieReply(msg, from, now);
        return true;
    }
    OrvoWg::Key initiator{};
    if (!responder.initiatorStatic(msg, &initiator)) return false;
    OwgPeer* peer = peerByKey(initiator);
    // The peer gets the datagram with its prefix, not msg, as its engine does its own framing. An
    // unknown key yields false, so the later kinds are still tried.
    return peer && peer->receive(data, len, from);
}

// The kinds are tried in the engine's order with its framing rules (prefix
// Sn, type within Hn); a kind that fits but finds no peer does not hide a later one.
void OwgServer::receiveDatagram(const uint8_t* data, size_t len, const OrvoPlatform::UdpEndpoint& from)
{
    if (!configured) return;
    const OrvoWg::ObfParams& o = cfg.obf;
    const size_t s1 = size_t(o.S1), s2 = size_t(o.S2), s3 = size_t(o.S3), s4 = size_t(o.S4);
    using namespace OrvoWg::Protocol;
    // The length test comes first and keeps typeIn within the datagram.
    if (len == s1 + kInitiationSize && typeIn(data + s1, o.H1) && handleInitiation(data, len, s1, from))
        return;
    if (len == s2 + kResponseSize && typeIn(data + s2, o.H2)) {
        // A response carries its sender's index before the receiver's, which therefore sits at 8;
        // in the cookie reply and transport messages the receiver index follows the type directly,
        // at 4.
        if (OwgPeer* p = peerByIndex(load32(data + s2 + 8)); p && p->receive(data, len, from)) return;
    }
    if (len == s3 + kCookieReplySize && typeIn(data + s3, o.H3)) {
        if (OwgPeer* p = peerByIndex(load32(data + s3 + 4)); p && p->receive(data, len, from)) return;
    }
    if (len >= s4 + kMinTransportSize && typeIn(data + s4, o.H4)) {
        if (OwgPeer* p = peerByIndex(load32(data + s4 + 4))) p->receive(data, len, from);
    }
}

OwgPeer* OwgServer::routeOf(const uint8_t* data, size_t len) const
{
    const uint8_t* dst = nullptr;
    size_t alen = 0;
    // The top four bits of the first byte give the IP version. The length must cover the fixed
    // header, 20 or 40 bytes, before the destination at 16 or 24 is read.
    if (len >= 20 && data[0] >> 4 == 4)
        dst = data + 16, alen = 4;
    else if (len >= 40 && data[0] >> 4 == 6)
        dst = data + 24, alen = 16;
    if (!dst) return nullptr;
    for (const Route& r : routes)
        if (r.prefix.contains(dst, alen)) return r.peer;
    return nullptr;
}

void OwgServer::routePacket(const uint8_t* data, size_t len)
{
    if (OwgPeer* p = routeOf(data, len)) p->sendPacket(data, len);
}

void OwgServer::queuePacket(const uint8_t* data, size_t len)
{
    OwgPeer* p = routeOf(data, len);
    if (!p || !p->queuePacket(data, len)) return;
    // The peer is listed when its first packet is held, so a burst for one peer adds it once
    // rather than once per packet.
    if (p->queued() == 1) holding.push_back(p);
    if (p->queued() >= kSendBatch) p->sendQueued(); // listed again at its next packet: harmless
}

void OwgServer::sendQueued()
{
    for (OwgPeer* p : holding)
        p->sendQueued();
    holding.clear();
}

void OwgServer::tick()
{
    const uint64_t now = OrvoPlatform::SystemClock::bootTimeMs();
    for (const auto& p : peers)
        p->tick(now);
}

std::string OwgServer::statusText() const
{
    std::string text;
    for (const auto& p : peers)
        text += p->statusLine() + "\n";
    return text;
}

} // namespace OrvoOwg
