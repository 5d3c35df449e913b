/*
 * Writes, recognises and answers IPv4 echo packets directly in byte buffers. The functions keep no
 * state, and the multi-byte fields they write go out in network order whatever the machine's own.
 * A caller with a received packet must pass it through isIcmpEchoRequest first, because
 * makeIcmpEchoReply reads the header length again without checking it against the buffer.
 */
#include "service/wg/icmp-echo.h"

#include "platform/socket-address.h"

#include <algorithm>

namespace {

void put16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

void put32(uint8_t* at, uint32_t value)
{
    put16(at, uint16_t(value >> 16));
    put16(at + 2, uint16_t(value));
}

} // namespace

uint16_t ipChecksum(const uint8_t* bytes, size_t count)
{
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < count; i += 2)
        sum += uint32_t(bytes[i]) << 8 | bytes[i + 1];
    if (count % 2) sum += uint32_t(bytes[count - 1]) << 8;
    // One round may carry again: 0x1FFFF folds to 0x10000 and then to 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

std::array<uint8_t, kIcmpProbeSize> buildIcmpEchoProbe(uint32_t source, uint32_t destination,
                                                       uint16_t identifier, uint16_t sequence)
{
    std::array<uint8_t, kIcmpProbeSize> p{};
    p[0] = 0x45;
    put16(&p[2], uint16_t(kIcmpProbeSize));
    p[8] = 64;
    p[9] = 1;
    put32(&p[12], source);
    put32(&p[16], destination);
    // Taken while bytes 10 and 11 are still zero and after the addresses are in, since it covers
    // both.
    put16(&p[10], ipChecksum(p.data(), 20));
    p[20] = 8;
    put16(&p[24], identifier);
    put16(&p[26], sequence);
    for (int i = 0; i < 8; ++i)
        p[28 + i] = uint8_t(0x1C + i);
    // Last, because it covers the identifier, sequence and payload written above.
    put16(&p[22], ipChecksum(p.data() + 20, kIcmpProbeSize - 20));
    return p;
}

bool parseIpv4HostOrder(const QString& text, uint32_t* out)
{
    OrvoPlatform::SocketAddress a;
    if (!OrvoPlatform::SocketAddress::parseV4(text.trimmed(), &a)) return false;
    *out = uint32_t(a.bytes[0]) << 24 | uint32_t(a.bytes[1]) << 16 | uint32_t(a.bytes[2]) << 8 | a.bytes[3];
    return true;
}

bool isIcmpEchoRequest(const uint8_t* packet, size_t len)
{
    if (len < 20 || (packet[0] >> 4) != 4) return false;
    const size_t h = size_t(packet[0] & 0x0F) * 4;
    // A header of 24 bytes (one option word) puts the ICMP type at byte 24; the length tests come
    // before that read.
    return h >= 20 && h <= len && packet[9] == 1 && len >= h + 8 && packet[h] == 8;
}

void makeIcmpEchoReply(uint8_t* packet, size_t len)
{
    const size_t h = size_t(packet[0] & 0x0F) * 4;
    std::swap_ranges(packet + 12, packet + 16, packet + 16);
    packet[h] = 0;
    // The old checksum must be zero while the new one is summed.
    put16(packet + 10, 0);
    put16(packet + 10, ipChecksum(packet, h));
    put16(packet + h + 2, 0);
    put16(packet + h + 2, ipChecksum(packet + h, len - h));
}
