/*
 * Takes a device frame apart in split, which reads the frame header and picks one of two paths. A
 * packet without segmentation has its checksum completed in place if asked and is emitted from the
 * caller's frame. A super-segment is measured by parse and cut by segment, which builds each piece
 * in the member buffer `out`. That buffer is overwritten by the next piece, so the emit callback
 * must use or copy the bytes before it returns.
 */
#include "service/wg/offloads/gso-splitter.h"

#include "platform/tun-queue.h"
#include "service/wg/offloads/inet-checksum.h"

#include <algorithm>
#include <cstring>

using OrvoPlatform::VnetHeader;

namespace {

constexpr uint8_t kTcp = 6, kUdp = 17;
constexpr uint8_t kFin = 0x01, kPsh = 0x08, kCwr = 0x80;

} // namespace

bool GsoSplitter::parse(const uint8_t* p, size_t len, Layout* at)
{
    if (len < 20) return false;
    const int version = p[0] >> 4;
    if (version == 4) {
        at->v4 = true;
        at->l3 = size_t(p[0] & 15) * 4;
        at->protocol = p[9];
        if (at->l3 < 20) return false;
    } else if (version == 6) {
        at->v4 = false;
        at->l3 = 40;
        // A packet too short for the IPv6 header gets protocol 0 here, which avoids reading past
        // it, and is refused just below.
        at->protocol = len >= 40 ? p[6] : 0;
    } else {
        return false;
    }
    if (len < at->l3) return false;
    if (at->protocol == kTcp) {
        if (len < at->l3 + 20) return false;
        // The TCP data offset counts 32-bit words: 8 after a 20-byte IP header puts the payload at
        // byte 52.
        at->header = at->l3 + size_t(p[at->l3 + 12] >> 4) * 4;
        return at->header >= at->l3 + 20 && at->header <= len;
    }
    at->header = at->l3 + 8;
    return at->protocol == kUdp && at->header <= len;
}

bool GsoSplitter::completeChecksum(uint8_t* p, size_t len, size_t start, size_t offset)
{
    // Both offsets come from the frame header, so the field is checked against the packet before
    // it is read or written.
    if (start + offset + 2 > len) return false;
    // The field holds the pseudo header's sum already.
    uint16_t sum = InetChecksum::finish(InetChecksum::add(0, p + start, len - start));
    if (offset == 6 && sum == 0) sum = 0xFFFF; // UDP sends a zero sum as all ones
    writeBe16(p + start + offset, sum);
    return true;
}

bool GsoSplitter::split(uint8_t* frame, size_t len, const Emit& emit)
{
    if (len <= sizeof(VnetHeader)) return false;
    VnetHeader h;
    std::memcpy(&h, frame, sizeof h);
    uint8_t* packet = frame + sizeof h;
    const size_t size = len - sizeof h;
    // The ECN bit can accompany a TCP type, so it is masked off before the types are compared.
    const uint8_t gso = h.gsoType & ~VnetHeader::kGsoEcn;
    if (gso == VnetHeader::kGsoNone) {
        if ((h.flags & VnetHeader::kNeedsChecksum) &&
            !completeChecksum(packet, size, h.checksumStart, h.checksumOffset))
            return false;
        emit(packet, size);
        return true;
    }
    Layout at;
    // A packet no larger than `out` means no piece can overrun it. A zero segment size would never
    // advance the loop in segment.
    if (size > out.size() || !parse(packet, size, &at) || h.gsoSize == 0) return false;
    const bool tcp = gso == VnetHeader::kGsoTcpV4 || gso == VnetHeader::kGsoTcpV6;
    if ((tcp && at.protocol != kTcp) || (!tcp && (gso != VnetHeader::kGsoUdpL4 || at.protocol != kUdp)))
        return false;
    segment(packet, size, at, h.gsoSize, emit);
    return true;
}

// Each piece is a copy of the original headers plus up to `mss` payload bytes. A payload of 3000
// with an mss of 1400 gives 1400, 1400 and 200 bytes, at sequence offsets 0, 1400 and 2800 for TCP
// and with identifications id, id + 1 and id + 2 for IPv4.
void GsoSplitter::segment(const uint8_t* packet, size_t len, const Layout& at, size_t mss, const Emit& emit)
{
    const size_t payload = len - at.header;
    const size_t addressLength = at.v4 ? 4 : 16;
    const size_t addresses = at.v4 ? 12 : 8;
    const uint16_t id = at.v4 ? readBe16(packet + 4) : 0;
    const uint32_t seq = at.protocol == kTcp ? readBe32(packet + at.l3 + 4) : 0;
    size_t index = 0;
    size_t offset = 0;
    // The body runs at least once, so a packet with no payload still goes out as headers alone.
    do {
        const size_t chunk = std::min(mss, payload - offset);
        const size_t total = at.header + chunk;
        uint8_t* o = out.data();
        std::memcpy(o, packet, at.header);
        std::memcpy(o + at.header, packet + at.header + offset, chunk);
        if (at.v4) {
            writeBe16(o + 2, uint16_t(total));
            writeBe16(o + 4, uint16_t(id + index));
            writeBe16(o + 10, 0);
            writeBe16(o + 10, InetChecksum::finish(InetChecksum::add(0, o, at.l3)));
        } else {
            writeBe16(o + 4, uint16_t(total - 40));
        }
        uint8_t* l4 = o + at.l3;
        const size_t l4Length = total - at.l3;
        size_t checkAt = 6;
        if (at.protocol == kTcp) {
            checkAt = 16;
            writeBe32(l4 + 4, uint32_t(seq + offset));
            // FIN and PSH belong to the end of the data, so only the last piece keeps them; CWR
            // stays on the first alone.
            if (offset + chunk < payload) l4[13] &= uint8_t(~(kFin | kPsh));
            if (index > 0) l4[13] &= uint8_t(~kCwr);
        } else {
            writeBe16(l4 + 4, uint16_t(l4Length));
        }
        // The copied field may hold a partial sum, which must not be counted again.
        writeBe16(l4 + checkAt, 0);
        const uint64_t pseudo = InetChecksum::pseudoHeader(o + addresses, o + addresses + addressLength,
                                                           addressLength, at.protocol, uint32_t(l4Length));
        uint16_t sum = InetChecksum::finish(InetChecksum::add(pseudo, l4, l4Length));
        if (at.protocol == kUdp && sum == 0) sum = 0xFFFF;
        writeBe16(l4 + checkAt, sum);
        emit(o, total);
        offset += chunk;
        ++index;
    } while (offset < payload);
}
