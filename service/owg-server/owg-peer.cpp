#include "service/owg-server/owg-peer.h"

#include "platform/system-clock.h"

namespace OrvoOwg {

namespace {

// A peer that sent data and heard nothing back for this long gets a keepalive
// (the whitepaper's Keepalive-Timeout), so its side sees the session alive.
constexpr uint64_t kPassiveKeepaliveMs = 10000;

} // namespace

OwgPeer::OwgPeer(const PeerConfig& config, const OrvoWg::Key& privateKey, const OrvoWg::ObfParams& obf,
                 Output* output, Log log)
    : cfg(config), output(output), log(std::move(log)), engine(this)
{
    const std::string tag = "peer " + cfg.publicKeyText.substr(0, 8) + ": ";
    engine.logCallback = [this, tag](const char* line) {
        if (this->log) this->log(tag + line);
    };
    OrvoWg::EngineConfig ec;
    ec.privateKey = privateKey;
    ec.peerPublicKey = cfg.publicKey;
    ec.presharedKey = cfg.presharedKey;
    ec.persistentKeepalive = cfg.persistentKeepalive;
    ec.obf = obf;
    engine.configure(ec);
}

bool OwgPeer::receive(const uint8_t* data, size_t len, const OrvoPlatform::UdpEndpoint& from)
{
    const uint64_t before = engine.stats().rxPackets;
    replyTo = &from;
    replied = false;
    engine.receiveDatagram(data, len);
    replyTo = nullptr;
    // The engine answers only an initiation that opened, and counts only transport that did.
    const bool authentic = replied || engine.stats().rxPackets != before;
    if (!authentic) return false;
    if (!haveEndpoint || !(endpoint == from)) {
        if (log) log("peer " + cfg.publicKeyText.substr(0, 8) + ": endpoint " + from.text());
        endpoint = from;
        haveEndpoint = true;
    }
    rxBytes += len;
    return true;
}

void OwgPeer::sendPacket(const uint8_t* data, size_t len)
{
    if (haveEndpoint) engine.sendPacket(data, len);
}

bool OwgPeer::queuePacket(const uint8_t* data, size_t len)
{
    if (!haveEndpoint) return false;
    const size_t before = batch.size();
    engine.queuePacket(batch, data, len);
    return batch.size() != before;
}

void OwgPeer::sendQueued()
{
    engine.sendQueued(batch);
}

void OwgPeer::tick(uint64_t nowMs)
{
    engine.tick();
    if (keepaliveOwed && nowMs - lastDataReceivedMs >= kPassiveKeepaliveMs && haveEndpoint)
        engine.sendPacket(nullptr, 0);
}

std::string OwgPeer::statusLine() const
{
    return cfg.publicKeyText + "\t" + (haveEndpoint ? endpoint.text() : std::string("(none)")) + "\t" +
           std::to_string(handshakeUnix) + "\t" + std::to_string(rxBytes) + "\t" + std::to_string(txBytes);
}

void OwgPeer::sendDatagram(const uint8_t* data, size_t len)
{
    const OrvoPlatform::UdpEndpoint* to = replyTo ? replyTo : (haveEndpoint ? &endpoint : nullptr);
    if (!to) return;
    replied = replyTo != nullptr;
    txBytes += len;
    keepaliveOwed = false;
    output->sendDatagram(*to, data, len);
}

void OwgPeer::sendDatagrams(std::vector<uint8_t>* const* datagrams, size_t count)
{
    const OrvoPlatform::UdpEndpoint* to = replyTo ? replyTo : (haveEndpoint ? &endpoint : nullptr);
    if (!to || count == 0) return;
    replied = replyTo != nullptr;
    for (size_t i = 0; i < count; ++i)
        txBytes += datagrams[i]->size();
    keepaliveOwed = false;
    output->sendDatagrams(*to, datagrams, count);
}

// Cryptokey routing: a peer may only speak for its own allowed IPs.
bool OwgPeer::sourceAllowed(const uint8_t* packet, size_t len) const
{
    if (len >= 20 && packet[0] >> 4 == 4) {
        for (const IpPrefix& p : cfg.allowedIps)
            if (p.contains(packet + 12, 4)) return true;
    } else if (len >= 40 && packet[0] >> 4 == 6) {
        for (const IpPrefix& p : cfg.allowedIps)
            if (p.contains(packet + 8, 16)) return true;
    }
    return false;
}

void OwgPeer::deliverPacket(const uint8_t* data, size_t len)
{
    lastDataReceivedMs = OrvoPlatform::SystemClock::bootTimeMs();
    keepaliveOwed = true;
    if (sourceAllowed(data, len)) output->writePacket(data, len);
}

void OwgPeer::handshakeComplete(bool)
{
    handshakeUnix = OrvoPlatform::SystemClock::wallTime100ns() / 10000000u;
    if (log) log("peer " + cfg.publicKeyText.substr(0, 8) + ": session established");
}

void OwgPeer::handshakeFailed(const char* reason)
{
    if (log) log("peer " + cfg.publicKeyText.substr(0, 8) + ": " + reason);
}

} // namespace OrvoOwg
