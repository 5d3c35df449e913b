// One peer of the server: its engine, its allowed IPs, the endpoint its last
// authenticated datagram came from, and the figures `show` prints. Runs on
// the server's one thread.
#pragma once

#include "platform/dual-stack-udp.h"
#include "service/owg-server/owg-config.h"
#include "service/wg/engine/engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OrvoOwg {

class OwgPeer : private OrvoWg::Engine::Delegate
{
public:
    // Where the peer's datagrams and packets go.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void sendDatagram(const OrvoPlatform::UdpEndpoint& to, const uint8_t* data, size_t len) = 0;
        // Several to one endpoint, in order.
        virtual void sendDatagrams(const OrvoPlatform::UdpEndpoint& to,
                                   std::vector<uint8_t>* const* datagrams, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                sendDatagram(to, datagrams[i]->data(), datagrams[i]->size());
        }
        virtual void writePacket(const uint8_t* data, size_t len) = 0;
    };
    using Log = std::function<void(const std::string&)>;

    OwgPeer(const PeerConfig& config, const OrvoWg::Key& privateKey, const OrvoWg::ObfParams& obf,
            Output* output, Log log);
    OwgPeer(const OwgPeer&) = delete;
    OwgPeer& operator=(const OwgPeer&) = delete;

    const PeerConfig& config() const { return cfg; }
    // Allowed IPs and the like of a reload; the session stays.
    void updateAllowedIps(const std::vector<IpPrefix>& allowed) { cfg.allowedIps = allowed; }

    // A datagram for this peer's engine; true when it authenticated, and the
    // peer's endpoint is then `from`.
    bool receive(const uint8_t* data, size_t len, const OrvoPlatform::UdpEndpoint& from);
    // A packet from the TUN for this peer; dropped while no session or endpoint.
    void sendPacket(const uint8_t* data, size_t len);
    // As sendPacket, but held until sendQueued seals the packets held and
    // sends them together; true when one more was held.
    bool queuePacket(const uint8_t* data, size_t len);
    size_t queued() const { return batch.size(); }
    void sendQueued();
    void tick(uint64_t nowMs);
    bool ownsIndex(uint32_t index) const { return engine.ownsIndex(index); }

    // "<key>\t<endpoint or (none)>\t<handshake unix s>\t<rx>\t<tx>"
    std::string statusLine() const;
    uint64_t latestHandshake() const { return handshakeUnix; }

private:
    void sendDatagram(const uint8_t* data, size_t len) override;
    void sendDatagrams(std::vector<uint8_t>* const* datagrams, size_t count) override;
    void deliverPacket(const uint8_t* data, size_t len) override;
    void handshakeComplete(bool initiator) override;
    void handshakeFailed(const char* reason) override;
    bool sourceAllowed(const uint8_t* packet, size_t len) const;

    PeerConfig cfg;
    Output* output;
    Log log;
    OrvoWg::Engine engine;
    OrvoWg::Engine::SendBatch batch;
    bool haveEndpoint = false;
    OrvoPlatform::UdpEndpoint endpoint;
    // While a received datagram is handled: replies go to its source.
    const OrvoPlatform::UdpEndpoint* replyTo = nullptr;
    bool replied = false;
    uint64_t rxBytes = 0, txBytes = 0, handshakeUnix = 0;
    uint64_t lastDataReceivedMs = 0;
    bool keepaliveOwed = false; // data came in and nothing went out since
};

} // namespace OrvoOwg
