/*
 * Reads, rewrites and builds IPv4 packets byte by byte in network order, so neither alignment nor
 * the host's byte order matters. parsePacket checks the bounds and records addresses, ports and
 * offsets; rewritePacket relies on that record for the same bytes and corrects the checksums by
 * the difference instead of summing the packet again. buildUdpPacket starts from nothing and so
 * computes full sums with onesSum.
 */
#include "service/tun2socks/ip-packet.h"

#include <cstdio>
#include <cstring>

namespace OrvoTun2socks {

namespace {

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t get32(const uint8_t* p)
{
    // The casts come before the shifts because a byte promotes to int, and a high byte shifted by
    // 24 could reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v >> 16));
    put16(p + 2, uint16_t(v));
}

uint16_t fold(uint32_t sum)
{
    // One pass may carry again: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(sum);
}

// One field changes from `from` to `to`: RFC 1624 eqn. 3 on a complemented
// checksum, the same sum without the complements on a partial one.
void adjust(uint8_t* field, uint32_t from, uint32_t to, bool complemented)
{
    uint32_t sum = complemented ? uint16_t(~get16(field)) : get16(field);
    // Subtracts the old value by adding its complement, half by half. With field 0x1234 and a port
    // going from 0x0050 to 0x0438, the sum 0xEDCB + 0xFFFF + 0xFFAF + 0x0438 = 0x2F1B1 folds to
    // 0xF1B3, stored as 0x0E4C. The 0xFFFF from a port's empty upper half counts as zero in this
    // arithmetic.
    sum += uint16_t(~(from >> 16)) + uint16_t(~from) + (to >> 16) + uint16_t(to);
    uint16_t value = fold(sum);
    put16(field, complemented ? uint16_t(~value) : value);
}

size_t checksumOffset(uint8_t protocol)
{
    return protocol == kProtoTcp ? 16 : 6;
}

} // namespace

std::string flowText(FlowAddress a)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", a.address >> 24, (a.address >> 16) & 255,
                  (a.address >> 8) & 255, a.address & 255, unsigned(a.port));
    return buffer;
}

uint16_t onesSum(const uint8_t* data, size_t length, uint32_t start)
{
    uint64_t sum = start;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum += get16(data + i);
    // An odd last byte is the high half of a word padded with zero.
    if (i < length) sum += uint32_t(data[i]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(sum);
}

bool parsePacket(const uint8_t* p, size_t length, PacketInfo* info)
{
    if (length < 20 || (p[0] >> 4) != 4) return false;
    const size_t ihl = size_t(p[0] & 0x0F) * 4;
    const size_t total = get16(p + 2);
    // The mask leaves out the don't-fragment bit, so packets carrying it pass.
    const bool fragment = (get16(p + 6) & 0x3FFF) != 0; // MF or an offset
    // Bytes beyond the total length are tolerated; a total beyond the buffer is not.
    if (ihl < 20 || total < ihl || total > length || fragment) return false;
    const uint8_t proto = p[9];
    const uint8_t* l4 = p + ihl;
    size_t l4Header = 0;
    if (proto == kProtoTcp) {
        if (total < ihl + 20) return false;
        // The upper four bits count 32-bit words: 0x80 means 32 bytes, options included. The check
        // further down makes sure those options fit as well.
        l4Header = size_t(l4[12] >> 4) * 4;
        if (l4Header < 20) return false;
        info->tcpFlags = l4[13];
    } else if (proto == kProtoUdp) {
        l4Header = 8;
        info->tcpFlags = 0;
    } else {
        return false;
    }
    if (total < ihl + l4Header) return false;
    info->protocol = proto;
    info->source = {get32(p + 12), get16(l4)};
    info->destination = {get32(p + 16), get16(l4 + 2)};
    info->headerLength = ihl;
    info->payloadOffset = ihl + l4Header;
    info->totalLength = total;
    return true;
}

void rewritePacket(uint8_t* p, const PacketInfo& info, FlowAddress source, FlowAddress destination,
                   bool partialChecksum)
{
    uint8_t* l4 = p + info.headerLength;
    uint8_t* l4Check = l4 + checksumOffset(info.protocol);
    // A UDP checksum of zero means none was computed (RFC 768); it stays so.
    const bool l4Summed = info.protocol == kProtoTcp || get16(l4Check) != 0;
    // The old values come from info, not from the packet, so info must describe the packet as it
    // is now; a second rewrite needs a fresh parse.
    adjust(p + 10, info.source.address, source.address, true);
    adjust(p + 10, info.destination.address, destination.address, true);
    if (l4Summed) {
        // The addresses are part of the TCP and UDP pseudo-header, so this checksum changes with
        // them too.
        adjust(l4Check, info.source.address, source.address, !partialChecksum);
        adjust(l4Check, info.destination.address, destination.address, !partialChecksum);
        if (!partialChecksum) {
            adjust(l4Check, info.source.port, source.port, true);
            adjust(l4Check, info.destination.port, destination.port, true);
        }
    }
    put32(p + 12, source.address);
    put32(p + 16, destination.address);
    put16(l4, source.port);
    put16(l4 + 2, destination.port);
}

std::vector<uint8_t> buildUdpPacket(FlowAddress source, FlowAddress destination, const uint8_t* payload,
                                    size_t length)
{
    std::vector<uint8_t> packet(28 + length);
    uint8_t* p = packet.data();
    p[0] = 0x45;
    put16(p + 2, uint16_t(packet.size()));
    put16(p + 6, 0x4000); // don't fragment
    p[8] = 64;
    p[9] = kProtoUdp;
    put32(p + 12, source.address);
    put32(p + 16, destination.address);
    // Summed while the checksum field is still zero and after the other header fields are set.
    put16(p + 10, uint16_t(~onesSum(p, 20)));
    uint8_t* u = p + 20;
    put16(u, source.port);
    put16(u + 2, destination.port);
    put16(u + 4, uint16_t(8 + length));
    if (length) std::memcpy(u + 8, payload, length);
    uint8_t pseudo[12];
    std::memcpy(pseudo, p + 12, 8);
    pseudo[8] = 0;
    pseudo[9] = kProtoUdp;
    put16(pseudo + 10, uint16_t(8 + length));
    // The pseudo-header is 12 bytes, an even count, so its sum can be carried into the UDP sum
    // without shifting byte pairs.
    uint16_t sum = uint16_t(~onesSum(u, 8 + length, onesSum(pseudo, 12)));
    // A computed zero is sent as 0xFFFF, its equal in ones' complement, since zero would say there
    // is no checksum.
    put16(u + 6, sum == 0 ? 0xFFFF : sum);
    return packet;
}

} // namespace OrvoTun2socks
