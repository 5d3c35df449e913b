/*
 * Gathers TCP payloads behind the first packet's headers in one reused frame buffer. A packet
 * given to add is parsed and compared with the held run; it then extends the run, starts a new one
 * after a flush, or is written alone after a flush. Packets therefore leave in the order they
 * came. The buffer also serves packets written alone, so the write callback must be done with the
 * bytes when it returns. A held run goes out no later than the next packet that cannot join, or
 * when the caller flushes.
 */
#include "service/wg/offloads/gro-coalescer.h"

#include "platform/tun-queue.h"
#include "service/wg/offloads/inet-checksum.h"

#include <cstring>

using OrvoPlatform::VnetHeader;

namespace {

constexpr uint8_t kTcp = 6;
constexpr uint8_t kAck = 0x10, kPsh = 0x08;
constexpr size_t kHeader = sizeof(VnetHeader);
constexpr size_t kMaxPacket = 65535;
constexpr int kMaxSegments = 64;

size_t addressLength(bool v4)
{
    return v4 ? 4 : 16;
}

size_t addressOffset(bool v4)
{
    return v4 ? 12 : 8;
}

bool checksumHolds(const uint8_t* p, const size_t l3, size_t length, bool v4)
{
    const uint64_t pseudo =
        InetChecksum::pseudoHeader(p + addressOffset(v4), p + addressOffset(v4) + addressLength(v4),
                                   addressLength(v4), kTcp, uint32_t(length - l3));
    // Summed with its own checksum field included, an intact segment folds to all ones.
    return InetChecksum::fold(InetChecksum::add(pseudo, p + l3, length - l3)) == 0xFFFF;
}

} // namespace

GroCoalescer::GroCoalescer(Write w) : write(std::move(w)), frame(kHeader + kMaxPacket) {}

bool GroCoalescer::parse(const uint8_t* p, size_t len, Tcp* at)
{
    if (len < 40) return false;
    if (p[0] == 0x45) {
        // No options, no fragments.
        if (p[9] != kTcp || (readBe16(p + 6) & 0x3FFF) != 0) return false;
        at->v4 = true;
        at->l3 = 20;
        at->length = readBe16(p + 2);
    } else if ((p[0] >> 4) == 6) {
        // TCP must follow the fixed IPv6 header directly; a packet with extension headers goes
        // alone.
        if (len < 60 || p[6] != kTcp) return false;
        at->v4 = false;
        at->l3 = 40;
        at->length = 40 + size_t(readBe16(p + 4));
    } else {
        return false;
    }
    // The IP length decides what is kept, and it must lie inside the bytes received and leave room
    // for a TCP header.
    if (at->length > len || at->length > kMaxPacket || at->length < at->l3 + 20) return false;
    at->header = at->l3 + size_t(p[at->l3 + 12] >> 4) * 4;
    if (at->header < at->l3 + 20 || at->header >= at->length) return false; // no payload: alone
    const uint8_t flags = p[at->l3 + 13];
    // SYN, FIN, RST, URG and the ECN flags all keep a packet out of a run; PSH is the one extra
    // flag allowed beside ACK.
    if ((flags & ~kPsh) != kAck) return false;
    return checksumHolds(p, at->l3, at->length, at->v4);
}

bool GroCoalescer::joins(const uint8_t* p, const Tcp& at) const
{
    if (segments == 0 || closed || segments >= kMaxSegments) return false;
    const uint8_t* f = frame.data() + kHeader;
    const size_t payload = at.length - at.header;
    // A payload above the first one's size cannot join, because the frame declares a single
    // segment size; the sum must also still fit a 16-bit IP length.
    if (at.v4 != first.v4 || at.header != first.header || payload > mss ||
        size - kHeader + payload > kMaxPacket)
        return false;
    const size_t tcp = at.l3;
    if (at.v4) {
        // TOS, flags, TTL, protocol and addresses equal; identification counting up unless DF.
        if (p[1] != f[1] || p[6] != f[6] || p[8] != f[8] || std::memcmp(p + 12, f + 12, 8) != 0) return false;
        if (!(p[6] & 0x40) && readBe16(p + 4) != nextId) return false;
    } else if (std::memcmp(p, f, 4) != 0 || p[7] != f[7] || std::memcmp(p + 8, f + 8, 32) != 0) {
        return false;
    }
    // Ports, acknowledgement, header length, window and options equal; the sequence next.
    return std::memcmp(p + tcp, f + tcp, 4) == 0 && readBe32(p + tcp + 4) == nextSeq &&
           std::memcmp(p + tcp + 8, f + tcp + 8, 5) == 0 && std::memcmp(p + tcp + 14, f + tcp + 14, 2) == 0 &&
           std::memcmp(p + tcp + 20, f + tcp + 20, at.header - tcp - 20) == 0;
}

// Copies the IP length rather than the received length, which drops padding. With sequence 1000
// and 1400 payload bytes, the next packet must carry sequence 2400; the 32-bit sum wraps as TCP
// sequence numbers do.
void GroCoalescer::start(const uint8_t* p, const Tcp& at)
{
    std::memset(frame.data(), 0, kHeader);
    std::memcpy(frame.data() + kHeader, p, at.length);
    size = kHeader + at.length;
    first = at;
    mss = at.length - at.header;
    segments = 1;
    nextSeq = readBe32(p + at.l3 + 4) + uint32_t(mss);
    nextId = at.v4 ? uint16_t(readBe16(p + 4) + 1) : 0;
    closed = (p[at.l3 + 13] & kPsh) != 0;
}

void GroCoalescer::add(const uint8_t* p, size_t len)
{
    Tcp at;
    if (!parse(p, len, &at)) {
        // The held run must go first: it is older, and writeAlone reuses the buffer it sits in.
        flush();
        writeAlone(p, len);
        return;
    }
    if (!joins(p, at)) {
        flush();
        start(p, at);
        return;
    }
    const size_t payload = at.length - at.header;
    std::memcpy(frame.data() + size, p + at.header, payload);
    size += payload;
    ++segments;
    nextSeq += uint32_t(payload);
    ++nextId;
    const uint8_t flags = p[at.l3 + 13];
    frame[kHeader + at.l3 + 13] |= flags & kPsh;
    // Only the last segment may be short. Payloads of 1400, 1400 and 600 make 3400 bytes, which
    // cut at 1400 give the same three again; anything after the 600 would shift the cuts.
    closed = payload < mss || (flags & kPsh);
}

void GroCoalescer::writeAlone(const uint8_t* p, size_t len)
{
    if (len == 0 || len > kMaxPacket) return;
    std::memset(frame.data(), 0, kHeader);
    std::memcpy(frame.data() + kHeader, p, len);
    write(frame.data(), kHeader + len);
}

void GroCoalescer::flush()
{
    if (segments == 0) return;
    // A run of one keeps its zeroed frame header and its original, already verified checksum.
    if (segments > 1) {
        uint8_t* p = frame.data() + kHeader;
        const size_t length = size - kHeader;
        const bool v4 = first.v4;
        if (v4) {
            writeBe16(p + 2, uint16_t(length));
            writeBe16(p + 10, 0);
            writeBe16(p + 10, InetChecksum::finish(InetChecksum::add(0, p, 20)));
        } else {
            // IPv6 counts the bytes after its 40-byte header, IPv4 the whole packet.
            writeBe16(p + 4, uint16_t(length - 40));
        }
        // The partial checksum: the pseudo header's sum, which the kernel completes if it must.
        const uint64_t pseudo =
            InetChecksum::pseudoHeader(p + addressOffset(v4), p + addressOffset(v4) + addressLength(v4),
                                       addressLength(v4), kTcp, uint32_t(length - first.l3));
        writeBe16(p + first.l3 + 16, InetChecksum::fold(pseudo));
        VnetHeader h;
        h.flags = VnetHeader::kNeedsChecksum;
        h.gsoType = v4 ? VnetHeader::kGsoTcpV4 : VnetHeader::kGsoTcpV6;
        h.headerLength = uint16_t(first.header);
        h.gsoSize = uint16_t(mss);
        h.checksumStart = uint16_t(first.l3);
        // Where the checksum field sits within the TCP header, counted from checksumStart.
        h.checksumOffset = 16;
        std::memcpy(frame.data(), &h, sizeof h);
    }
    write(frame.data(), size);
    // With no segments held, joins refuses whatever comes next, so start sets the other run fields
    // anew before they are read.
    segments = 0;
    size = 0;
}
