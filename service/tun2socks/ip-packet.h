// IPv4 packets as the TUN device carries them (RFC 791, 793, 768): reading the
// addresses and ports of a TCP or UDP packet, rewriting them in place with the
// checksums kept right (RFC 1624), and building UDP answers. Pure functions on
// bytes; every address and port is in host order.
#pragma once

#include "platform/tun-queue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvoTun2socks {

constexpr uint8_t kProtoTcp = 6;
constexpr uint8_t kProtoUdp = 17;

// TCP flag bits.
constexpr uint8_t kTcpFin = 0x01;
constexpr uint8_t kTcpSyn = 0x02;
constexpr uint8_t kTcpRst = 0x04;
constexpr uint8_t kTcpAck = 0x10;

struct FlowAddress
{
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const FlowAddress&) const = default;
};

// What the translator needs to know of one packet.
struct PacketInfo
{
    uint8_t protocol = 0;
    FlowAddress source;
    FlowAddress destination;
    uint8_t tcpFlags = 0;
    size_t headerLength = 0;  // IP header
    size_t payloadOffset = 0; // first byte after the TCP or UDP header
    size_t totalLength = 0;   // as the IP header says
};

// False for anything but an unfragmented IPv4 TCP or UDP packet whose headers fit `length`.
bool parsePacket(const uint8_t* packet, size_t length, PacketInfo* info);

// Gives the packet new addresses and ports. `partialChecksum` says the TCP/UDP
// checksum field holds only the pseudo-header sum, to be completed by whoever
// sends the packet on (VIRTIO_NET_HDR_F_NEEDS_CSUM); then the ports are left
// out of the adjustment, as they are summed with the rest of the segment.
void rewritePacket(uint8_t* packet, const PacketInfo& info, FlowAddress source, FlowAddress destination,
                   bool partialChecksum);

// A whole IPv4/UDP packet from `source` to `destination` carrying `payload`,
// with both checksums filled in.
std::vector<uint8_t> buildUdpPacket(FlowAddress source, FlowAddress destination, const uint8_t* payload,
                                    size_t length);

// "a.b.c.d:port" for the log.
std::string flowText(FlowAddress a);

// Internet checksum of `length` bytes (RFC 1071), not complemented, folded to 16 bits.
uint16_t onesSum(const uint8_t* data, size_t length, uint32_t start = 0);

} // namespace OrvoTun2socks
