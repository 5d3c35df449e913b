// Super-segments from the tunnel device split into the packets the tunnel
// carries, and single packets with a partial checksum completed.
#include "platform/tun-queue.h"
#include "service/wg/offloads/gso-splitter.h"
#include "tests/service/wg/tcp-packets.h"

#include <QTest>

#include <cstring>

using OrvoPlatform::VnetHeader;
using OrvoTest::get16;
using OrvoTest::get32;
using OrvoTest::Segment;

namespace {

// Puts the header directly before the packet, the layout in which the splitter takes a frame.
QByteArray frameOf(const VnetHeader& h, const QByteArray& packet)
{
    QByteArray f(sizeof h, 0);
    std::memcpy(f.data(), &h, sizeof h);
    return f + packet;
}

// The frame comes by value because the splitter may write into it. The result of split goes to ok,
// so a test can tell a refused frame from one that gave no packets.
QList<QByteArray> split(QByteArray frame, bool* ok = nullptr)
{
    GsoSplitter s;
    QList<QByteArray> out;
    const bool parsed = s.split(reinterpret_cast<uint8_t*>(frame.data()), size_t(frame.size()),
                                [&](const uint8_t* p, size_t n) {
                                    out << QByteArray(reinterpret_cast<const char*>(p), qsizetype(n));
                                });
    if (ok) *ok = parsed;
    return out;
}

} // namespace

class TestGsoSplitter : public QObject
{
    Q_OBJECT
private slots:
    void tcpSuperSegment_data();
    void tcpSuperSegment();
    void udpSuperSegment();
    void partialChecksumCompleted_data();
    void partialChecksumCompleted();
    void malformedFramesDropped_data();
    void malformedFramesDropped();
};

void TestGsoSplitter::tcpSuperSegment_data()
{
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("mss");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<quint8>("flags");
    for (bool v6 : {false, true}) {
        const char* f = v6 ? "v6" : "v4";
        QTest::addRow("%s: one full segment", f) << v6 << 1380 << 1380 << QByteArray() << quint8(0x18);
        // 4788 bytes at 1368 each make three full segments and a last one of 684.
        QTest::addRow("%s: three and a half", f)
            << v6 << 1368 * 3 + 684 << 1368 << QByteArray() << quint8(0x18);
        QTest::addRow("%s: near 64 KiB, timestamps", f)
            << v6 << 64000 << 1356 << QByteArray::fromHex("0101080a0000000100000002") << quint8(0x10);
        // Flags 0x99 are CWR, ACK, PSH and FIN. The odd size gives segments of 1337 bytes, whose
        // last byte has no partner in the 16-bit checksum.
        QTest::addRow("%s: odd mss, FIN, CWR", f) << v6 << 5000 << 1337 << QByteArray() << quint8(0x99);
        // A frame without data must still give one packet, or a bare ACK would be lost.
        QTest::addRow("%s: no payload", f) << v6 << 0 << 1380 << QByteArray() << quint8(0x10);
    }
}

// Every segment: lengths, identification, sequence, flags and checksums its own; the data in order.
void TestGsoSplitter::tcpSuperSegment()
{
    QFETCH(bool, v6);
    QFETCH(int, payload);
    QFETCH(int, mss);
    QFETCH(QByteArray, options);
    QFETCH(quint8, flags);
    Segment s;
    s.v6 = v6;
    // 4096 below the wrap. With 4788 bytes of data the fourth segment starts 4104 further on, at
    // sequence number 8.
    s.seq = 0xFFFFF000; // wraps inside the run
    s.flags = flags;
    s.options = options;
    s.payload = OrvoTest::randomBytes(payload, quint32(payload));
    s.dontFragment = false;
    QByteArray packet = OrvoTest::buildPacket(s);
    const int l3 = v6 ? 40 : 20;
    // This is the high byte of the TCP checksum field, so a splitter that built on the old value
    // would give wrong sums.
    packet[l3 + 16] = char(0xAB); // a partial sum: recomputed anyway
    VnetHeader h;
    h.flags = VnetHeader::kNeedsChecksum;
    // The top bit of the type marks a segment with ECN, so it is set along with CWR. The splitter
    // has to mask it off before it compares the type.
    h.gsoType = quint8(v6 ? VnetHeader::kGsoTcpV6 : VnetHeader::kGsoTcpV4) | (flags & 0x80 ? 0x80 : 0);
    h.gsoSize = quint16(mss);
    h.headerLength = quint16(l3 + 20 + options.size());
    h.checksumStart = quint16(l3);
    h.checksumOffset = 16;
    bool ok = false;
    const QList<QByteArray> got = split(frameOf(h, packet), &ok);
    QVERIFY(ok);
    // Division rounded up, (4788 + 1367) / 1368 = 4, and at least one packet when the payload is
    // empty.
    QCOMPARE(got.size(), std::max(1, (payload + mss - 1) / mss));
    QByteArray joined;
    for (int i = 0; i < got.size(); ++i) {
        const QByteArray& p = got[i];
        const bool last = i == got.size() - 1;
        int header = 0;
        const QByteArray data = OrvoTest::payloadOf(p, &header);
        QCOMPARE(header, l3 + 20 + int(options.size()));
        // Only the last segment may be shorter than the segment size.
        QVERIFY(data.size() == mss || (last && data.size() <= mss));
        QVERIFY2(OrvoTest::checksumsHold(p), qPrintable(QString::number(i)));
        if (v6) {
            QCOMPARE(int(get16(p, 4)), p.size() - 40);
        } else {
            QCOMPARE(int(get16(p, 2)), p.size());
            // IPv4 without DF needs a new identification for each packet, while the plain IPv6
            // header has no such field.
            QCOMPARE(get16(p, 4), quint16(s.id + i));
        }
        // The data collected so far gives the offset of this segment, and the 32-bit sum wraps as
        // TCP's does.
        QCOMPARE(get32(p, l3 + 4), quint32(s.seq + quint32(joined.size())));
        QCOMPARE(get32(p, l3 + 8), s.ack);
        quint8 want = flags;
        // FIN and PSH belong to the end of the data and CWR to its start. From 0x99 over four
        // segments come 0x90, 0x10, 0x10 and 0x19.
        if (!last) want &= quint8(~0x09);
        if (i > 0) want &= quint8(~0x80);
        QCOMPARE(quint8(p[l3 + 13]), want);
        QCOMPARE(p.mid(l3 + 20, options.size()), options);
        joined += data;
    }
    // Equal to the whole payload, so no byte was lost, doubled or moved at a cut.
    QCOMPARE(joined, s.payload);
}

void TestGsoSplitter::udpSuperSegment()
{
    for (bool v6 : {false, true}) {
        Segment s;
        s.v6 = v6;
        s.protocol = 17;
        s.payload = OrvoTest::randomBytes(4000, 7);
        VnetHeader h;
        h.flags = VnetHeader::kNeedsChecksum;
        h.gsoType = VnetHeader::kGsoUdpL4;
        // The header length and checksum position are not filled in here, so the split has to work
        // from the packet's own headers. 4000 bytes give 1400, 1400 and 1200.
        h.gsoSize = 1400;
        const QList<QByteArray> got = split(frameOf(h, OrvoTest::buildPacket(s)));
        QCOMPARE(got.size(), 3);
        QByteArray joined;
        for (const QByteArray& p : got) {
            QVERIFY(OrvoTest::checksumsHold(p));
            // The UDP length covers its 8-byte header and the data, and must be set anew in each
            // datagram.
            QCOMPARE(int(get16(p, (v6 ? 40 : 20) + 4)), p.size() - (v6 ? 40 : 20));
            joined += OrvoTest::payloadOf(p);
        }
        QCOMPARE(joined, s.payload);
    }
}

void TestGsoSplitter::partialChecksumCompleted_data()
{
    QTest::addColumn<bool>("v6");
    QTest::addColumn<quint8>("protocol");
    QTest::addColumn<int>("payload");
    // An odd payload leaves a last byte alone in the 16-bit sum, which counts as if a zero
    // followed it.
    QTest::newRow("v4 TCP") << false << quint8(6) << 999;
    QTest::newRow("v6 TCP") << true << quint8(6) << 1200;
    QTest::newRow("v4 UDP") << false << quint8(17) << 33;
    QTest::newRow("v6 UDP, empty") << true << quint8(17) << 0;
}

// The kernel leaves the pseudo header's sum in the field; the rest is summed here.
void TestGsoSplitter::partialChecksumCompleted()
{
    QFETCH(bool, v6);
    QFETCH(quint8, protocol);
    QFETCH(int, payload);
    Segment s;
    s.v6 = v6;
    s.protocol = protocol;
    s.payload = OrvoTest::randomBytes(payload, 3);
    const QByteArray good = OrvoTest::buildPacket(s);
    const int l3 = v6 ? 40 : 20;
    // The checksum lies 16 bytes into a TCP header and 6 bytes into a UDP header.
    const int at = l3 + (protocol == 6 ? 16 : 6);
    // The pseudo header's sum alone: the plain checksum of the pseudo header, complemented.
    QByteArray partial = good;
    // Both addresses in one piece: 32 bytes from offset 8 in IPv6, 8 bytes from offset 12 in IPv4.
    const QByteArray addresses = v6 ? good.mid(8, 32) : good.mid(12, 8);
    const int l4 = good.size() - l3;
    QByteArray rest(8, 0); // zero, length, zero, protocol
    // Each value keeps to 16-bit boundaries, and the order of words does not change the sum. This
    // one layout therefore serves IPv4 too, whose pseudo header is arranged differently.
    rest[2] = char(l4 >> 24), rest[3] = char(l4 >> 16), rest[4] = char(l4 >> 8), rest[5] = char(l4);
    rest[7] = char(protocol);
    // plainChecksum returns the complement, and a second complement gives back the bare sum that
    // belongs in the field.
    const quint16 sum = quint16(~OrvoTest::plainChecksum(addresses + rest));
    partial[at] = char(sum >> 8);
    partial[at + 1] = char(sum);
    VnetHeader h;
    h.flags = VnetHeader::kNeedsChecksum;
    h.checksumStart = quint16(l3);
    h.checksumOffset = quint16(at - l3);
    const QList<QByteArray> got = split(frameOf(h, partial));
    QCOMPARE(got.size(), 1);
    // The completed packet must match the fully built one in each byte, not only in its checksum.
    QCOMPARE(got.first(), good);
    // Without the flag the packet passes as it is.
    QCOMPARE(split(frameOf(VnetHeader{}, good)), QList<QByteArray>{good});
}

void TestGsoSplitter::malformedFramesDropped_data()
{
    QTest::addColumn<QByteArray>("frame");
    Segment s;
    s.payload = QByteArray(3000, 'x');
    const QByteArray tcp = OrvoTest::buildPacket(s);
    VnetHeader gso;
    gso.gsoType = VnetHeader::kGsoTcpV4;
    gso.gsoSize = 1000;
    VnetHeader noSize = gso;
    noSize.gsoSize = 0;
    VnetHeader udpOnTcp = gso;
    udpOnTcp.gsoType = VnetHeader::kGsoUdpL4;
    VnetHeader csumPastEnd;
    csumPastEnd.flags = VnetHeader::kNeedsChecksum;
    csumPastEnd.checksumStart = 20;
    // 20 + 4000 points beyond the 3040 bytes of the packet, so writing a checksum there would
    // leave the buffer.
    csumPastEnd.checksumOffset = 4000;
    VnetHeader unknown = gso;
    unknown.gsoType = 3; // UFO
    QByteArray badOffset = tcp;
    // Byte 32 is 12 bytes into the TCP header, and its upper four bits give the length in words of
    // 4 bytes: 15 × 4 = 60.
    badOffset[32] = char(0xF0); // a TCP header of 60 bytes in a 40-byte packet
    QTest::newRow("header only") << frameOf(gso, QByteArray());
    // 12 bytes are fewer than the 20 of the shortest IPv4 header, although the version in the
    // first byte still reads as 4.
    QTest::newRow("truncated IP header") << frameOf(gso, tcp.left(12));
    QTest::newRow("no segment size") << frameOf(noSize, tcp);
    QTest::newRow("UDP offload on TCP") << frameOf(udpOnTcp, tcp);
    QTest::newRow("checksum past the end") << frameOf(csumPastEnd, tcp);
    QTest::newRow("UFO") << frameOf(unknown, tcp);
    QTest::newRow("TCP header past the end") << frameOf(gso, badOffset.left(40));
    // The first byte 0x20 gives version 2, neither 4 nor 6, in a packet long enough for both
    // headers.
    QTest::newRow("not IP") << frameOf(gso, QByteArray(100, 0x20));
}

void TestGsoSplitter::malformedFramesDropped()
{
    QFETCH(QByteArray, frame);
    bool ok = true;
    // Nothing may come out before the refusal either: a frame is dropped as a whole and not after
    // its first segments.
    QVERIFY(split(frame, &ok).isEmpty());
    QVERIFY(!ok);
}

QTEST_APPLESS_MAIN(TestGsoSplitter)
#include "test-gso-splitter.moc"
