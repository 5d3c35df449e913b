// Received packets of one TCP flow joined into one super-segment for the
// tunnel device, everything else written alone; a joined frame splits back
// into the very packets it was made of.
#include "platform/tun-queue.h"
#include "service/wg/offloads/gro-coalescer.h"
#include "service/wg/offloads/gso-splitter.h"
#include "tests/service/wg/tcp-packets.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <functional>

using OrvoPlatform::VnetHeader;
using OrvoTest::Segment;

namespace {

// One write to the tunnel device taken apart: the header in front and the IP packet behind it.
struct Frame
{
    VnetHeader header;
    QByteArray packet;
};

// Collects what a coalescer writes. The callback holds this object's address, so a Run must not be
// copied or moved, and frames comes first so that it exists for as long as the coalescer does.
struct Run
{
    QList<Frame> frames;
    GroCoalescer coalescer{[this](const uint8_t* f, size_t n) {
        Frame out;
        // Copied out as bytes, because the frame pointer need not be aligned for the header's
        // fields.
        std::memcpy(&out.header, f, sizeof out.header);
        out.packet = QByteArray(reinterpret_cast<const char*>(f) + sizeof out.header,
                                qsizetype(n - sizeof out.header));
        frames << out;
    }};
    void add(const QByteArray& p)
    {
        coalescer.add(reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size()));
    }
};

// The next segment of one flow, built from the one before.
Segment firstOf(bool v6)
{
    Segment s;
    s.v6 = v6;
    // Without DF the IPv4 identification has to rise by one from segment to segment, which the
    // runsBreak rows rely on.
    s.dontFragment = false;
    // Two fillers and a timestamp option make 12 bytes, so the TCP header is 32 bytes long. The
    // last byte is the low byte of the echoed timestamp.
    s.options = QByteArray::fromHex("0101080a0000000100000002");
    return s;
}

QList<QByteArray> packetsOf(bool v6, const QList<int>& sizes, const QList<quint8>& flags)
{
    QList<QByteArray> out;
    Segment s = firstOf(v6);
    for (int i = 0; i < sizes.size(); ++i) {
        // The seed is the position plus one, so thirdWith can make the third payload again with
        // seed 3.
        s.payload = OrvoTest::randomBytes(sizes[i], quint32(i + 1));
        // Where the list gives no flags the segment is a plain ACK, so an empty list means ACK
        // throughout.
        s.flags = flags.value(i, 0x10);
        out << OrvoTest::buildPacket(s);
        // The next segment starts where this one's data ends. Together with the identification
        // step this makes the packets one unbroken run.
        s.seq += quint32(s.payload.size());
        ++s.id;
    }
    return out;
}

// A flow's segments of `mss` bytes, the last `last` bytes long (if given) and pushed.
QList<QByteArray> flow(bool v6, int count, int mss, int last = -1)
{
    QList<int> sizes(count, mss);
    if (last >= 0) sizes.back() = last;
    QList<quint8> flags(count, 0x10);
    // PSH with ACK on the last segment, the usual end of a burst of data.
    flags.back() = 0x18;
    return packetsOf(v6, sizes, flags);
}

// The third segment of flow(false, 4, 1000) with one field changed, checksums right.
QByteArray thirdWith(const std::function<void(Segment&)>& change)
{
    Segment s = firstOf(false);
    // Two segments of 1000 bytes lie before the third, which also moves the identification by two.
    s.seq += 2000;
    s.id += 2;
    s.flags = 0x10;
    s.payload = OrvoTest::randomBytes(1000, 3);
    // The change comes before the packet is built, so the checksums cover it and only the changed
    // field can be the reason a run breaks.
    change(s);
    return OrvoTest::buildPacket(s);
}

// Takes a written frame apart again with the splitter, which serves as the check on the coalescer:
// joining and splitting must give back the same bytes.
QList<QByteArray> splitBack(const Frame& f)
{
    // The splitter wants writable bytes with the header directly before the packet, so the frame
    // is put together anew.
    QByteArray frame(sizeof f.header, 0);
    std::memcpy(frame.data(), &f.header, sizeof f.header);
    frame += f.packet;
    QList<QByteArray> out;
    GsoSplitter().split(reinterpret_cast<uint8_t*>(frame.data()), size_t(frame.size()),
                        [&](const uint8_t* p, size_t n) {
                            out << QByteArray(reinterpret_cast<const char*>(p), qsizetype(n));
                        });
    return out;
}

} // namespace

class TestGroCoalescer : public QObject
{
    Q_OBJECT
private slots:
    void oneFlowJoins_data();
    void oneFlowJoins();
    void runsBreak_data();
    void runsBreak();
    void dontFragmentLeavesIdentificationFree();
    void paddingLeftOut();
    void nothingHeldNothingWritten();
    void damagedPacketsStayInBounds();
};

void TestGroCoalescer::oneFlowJoins_data()
{
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("last");
    QTest::newRow("v4, ten full, pushed") << false << 10 << -1;
    QTest::newRow("v6, ten full, pushed") << true << 10 << -1;
    QTest::newRow("v4, short last") << false << 5 << 100;
    // The smallest tail that still carries data: a single byte after four full segments.
    QTest::newRow("v6, short last") << true << 5 << 1;
}

void TestGroCoalescer::oneFlowJoins()
{
    QFETCH(bool, v6);
    QFETCH(int, count);
    QFETCH(int, last);
    const QList<QByteArray> packets = flow(v6, count, 1368, last);
    Run r;
    for (const QByteArray& p : packets)
        r.add(p);
    // A run is held until something ends it, so even the pushed last segment waits for the flush.
    QCOMPARE(r.frames.size(), 0);
    QCOMPARE(r.coalescer.held(), count);
    r.coalescer.flush();
    QCOMPARE(r.frames.size(), 1);
    const Frame& f = r.frames.first();
    const int l3 = v6 ? 40 : 20;
    QCOMPARE(f.header.flags, VnetHeader::kNeedsChecksum);
    QCOMPARE(f.header.gsoType, v6 ? VnetHeader::kGsoTcpV6 : VnetHeader::kGsoTcpV4);
    // The size of a full segment, also when the last is shorter: 4 × 1368 + 100 = 5572 bytes of
    // data still announce 1368.
    QCOMPARE(int(f.header.gsoSize), 1368);
    QCOMPARE(int(f.header.headerLength), l3 + 32);
    QCOMPARE(int(f.header.checksumStart), l3);
    QCOMPARE(int(f.header.checksumOffset), 16);
    // The IPv4 total length counts its own header, while the IPv6 payload length leaves out the 40
    // bytes before it.
    QCOMPARE(int(OrvoTest::get16(f.packet, v6 ? 4 : 2)), f.packet.size() - (v6 ? 40 : 0));
    // Summed with its own checksum in place, a correct IPv4 header gives 0.
    if (!v6) QCOMPARE(OrvoTest::plainChecksum(f.packet.left(20)), quint16(0));
    QCOMPARE(splitBack(f), packets);
}

void TestGroCoalescer::runsBreak_data()
{
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QList<int>>("segments"); // per frame written, in order

    const QList<QByteArray> a = packetsOf(false, {1000, 1000, 1000, 1000}, {});
    Segment other = firstOf(false);
    other.sourcePort = 40001;
    other.payload = QByteArray(1000, 'o');
    Segment udp;
    udp.protocol = 17;
    udp.payload = QByteArray(200, 'u');
    QByteArray badSum = a[2];
    // The headers take 20 + 32 = 52 bytes, so byte 60 is payload and only the TCP checksum no
    // longer fits.
    badSum[60] = char(badSum[60] ^ 1);

    // A packet of another flow ends the held run, so the order of writing stays that of arrival.
    // The same flow then starts over, giving 2, 1, 2 and not 4 and 1.
    QTest::newRow("another flow between")
        << QList<QByteArray>{a[0], a[1], OrvoTest::buildPacket(other), a[2], a[3]} << QList<int>{2, 1, 2};
    QTest::newRow("UDP between") << QList<QByteArray>{a[0], a[1], OrvoTest::buildPacket(udp), a[2], a[3]}
                                 << QList<int>{2, 1, 2};
    // A segment without data adds nothing to a run, so it goes out by itself after the two before
    // it.
    QTest::newRow("pure ACK alone") << QList<QByteArray>{a[0], a[1],
                                                         thirdWith([](Segment& s) { s.payload.clear(); })}
                                    << QList<int>{2, 1};
    // A packet with a wrong sum must not join, since a joined frame gets fresh checksums and the
    // damage would be hidden. The fourth cannot follow the second either, as its sequence number
    // is 1000 too far on.
    QTest::newRow("bad checksum alone") << QList<QByteArray>{a[0], a[1], badSum, a[3]} << QList<int>{2, 1, 1};
    // The fourth segment follows the SYN in sequence, yet stays alone: a SYN neither joins a run
    // nor starts one.
    QTest::newRow("SYN alone") << QList<QByteArray>{a[0], a[1], thirdWith([](Segment& s) { s.flags = 0x12; }),
                                                    a[3]}
                               << QList<int>{2, 1, 1};
    QTest::newRow("sequence gap") << QList<QByteArray>{a[0], a[1], thirdWith([](Segment& s) { ++s.seq; })}
                                  << QList<int>{2, 1};
    QTest::newRow("acknowledgement moved")
        << QList<QByteArray>{a[0], a[1], thirdWith([](Segment& s) { ++s.ack; })} << QList<int>{2, 1};
    QTest::newRow("window changed") << QList<QByteArray>{a[0], a[1],
                                                         thirdWith([](Segment& s) { ++s.window; })}
                                    << QList<int>{2, 1};
    // Options must match byte for byte, because a joined frame has room for one set of them only.
    QTest::newRow("timestamp changed")
        << QList<QByteArray>{a[0], a[1], thirdWith([](Segment& s) { s.options[11] = 9; })}
        << QList<int>{2, 1};
    QTest::newRow("identification skipped")
        << QList<QByteArray>{a[0], a[1], thirdWith([](Segment& s) { ++s.id; })} << QList<int>{2, 1};
    // The pushed segment still joins, but nothing may follow it, so the third stands alone
    // although its sequence number fits.
    QTest::newRow("pushed segment ends the run")
        << packetsOf(false, {1000, 1000, 1000}, {0x10, 0x18, 0x10}) << QList<int>{2, 1};
    // Only the last segment of a frame may be short, because the splitter cuts at a fixed size:
    // after 1000 and 500 the frame is closed.
    QTest::newRow("short segment ends the run")
        << packetsOf(false, {1000, 500, 1000}, {}) << QList<int>{2, 1};
    QTest::newRow("larger segment starts anew") << packetsOf(false, {500, 1000}, {}) << QList<int>{1, 1};
    QTest::newRow("v6 flow label changed")
        << QList<QByteArray>{flow(true, 2, 800).first(),
                             [] {
                                 QList<QByteArray> p = packetsOf(true, {800, 800}, {});
                                 p[1][1] = char(p[1][1] | 1); // the flow label is outside every checksum
                                 return p[1];
                             }()}
        << QList<int>{1, 1};
}

void TestGroCoalescer::runsBreak()
{
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QList<int>, segments);
    Run r;
    for (const QByteArray& p : packets)
        r.add(p);
    r.coalescer.flush();
    QList<int> got;
    QList<QByteArray> back;
    for (const Frame& f : r.frames) {
        const QList<QByteArray> parts = splitBack(f);
        got << int(parts.size());
        // A frame of one packet must not announce segmentation.
        if (parts.size() == 1) QCOMPARE(f.header.gsoType, VnetHeader::kGsoNone);
        back += parts;
    }
    QCOMPARE(got, segments);
    // Byte for byte and in the order of arrival, which includes the packet with the wrong
    // checksum: it is passed up as it came.
    QCOMPARE(back, packets);
}

// With DF the identification may jump, as the kernel's own GRO allows; it is not kept.
void TestGroCoalescer::dontFragmentLeavesIdentificationFree()
{
    Segment df = firstOf(false);
    df.dontFragment = true;
    df.payload = QByteArray(1000, 'd');
    const QByteArray first = OrvoTest::buildPacket(df);
    df.seq += 1000;
    df.id += 7;
    const QByteArray second = OrvoTest::buildPacket(df);
    Run r;
    r.add(first);
    r.add(second);
    r.coalescer.flush();
    QCOMPARE(r.frames.size(), 1);
    // The splitter numbers the segments from the first one's identification, so the second comes
    // back with +1 in place of +7. It is therefore compared by payload, sequence number and
    // checksums and not as a whole.
    const QList<QByteArray> back = splitBack(r.frames.first());
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0], first);
    QCOMPARE(OrvoTest::payloadOf(back[1]), OrvoTest::payloadOf(second));
    QCOMPARE(OrvoTest::get32(back[1], 24), df.seq);
    QVERIFY(OrvoTest::checksumsHold(back[1]));
}

// Tunnel padding past the IP length is not written up.
void TestGroCoalescer::paddingLeftOut()
{
    const QList<QByteArray> packets = flow(false, 3, 1000);
    Run r;
    // 12 bytes past the IP length. Had they been taken for data, the split packets would be longer
    // than the originals.
    for (const QByteArray& p : packets)
        r.add(p + QByteArray(12, 0));
    Segment udp;
    udp.protocol = 17;
    udp.payload = "x";
    const QByteArray single = OrvoTest::buildPacket(udp);
    r.add(single);
    r.coalescer.flush();
    QCOMPARE(r.frames.size(), 2);
    QCOMPARE(splitBack(r.frames[0]), packets);
    QCOMPARE(r.frames[1].packet, single);
}

void TestGroCoalescer::nothingHeldNothingWritten()
{
    Run r;
    r.coalescer.flush();
    QCOMPARE(r.frames.size(), 0);
    const QByteArray one = flow(true, 1, 700).first();
    r.add(one);
    r.coalescer.flush();
    // The second flush finds nothing held, so it must not write the same packet again.
    r.coalescer.flush();
    QCOMPARE(r.frames.size(), 1);
    QCOMPARE(r.frames[0].header.gsoType, VnetHeader::kGsoNone);
    QCOMPARE(r.frames[0].header.flags, quint8(0));
    QCOMPARE(r.frames[0].packet, one);
}

// What comes out of the tunnel is the peer's to choose: cut, bent and
// oversized packets never make a frame past 64 KiB, and what joins splits
// back into packets whose checksums hold.
void TestGroCoalescer::damagedPacketsStayInBounds()
{
    QList<QByteArray> seeds = flow(false, 3, 1300) + flow(true, 3, 1300);
    Segment big = firstOf(true);
    // With the 40-byte IPv6 header this makes 65575 bytes, more than the 65535 allowed below, so
    // an intact copy must not come out.
    big.payload = QByteArray(65535 - 32, 'b'); // a v6 payload length at its limit
    seeds << OrvoTest::buildPacket(big);
    // A fixed seed gives the same sequence of damage on each run, so a failure can be repeated.
    QRandomGenerator random(11);
    Run r;
    int joined = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray p = seeds[int(random.bounded(seeds.size()))];
        switch (random.bounded(4)) {
        case 0:
            p.truncate(int(random.bounded(p.size() + 1)));
            break;
        case 1:
            // The first 80 bytes hold the IP and TCP headers of the seeds, where a changed byte
            // hits lengths, offsets and flags.
            p[int(random.bounded(std::min<int>(p.size(), 80)))] = char(random.bounded(256));
            break;
        case 2:
            p += QByteArray(int(random.bounded(64)), char(random.bounded(256)));
            break;
        default:
            break;
        }
        r.add(p);
        // About one packet in eight forces a flush, so runs of many lengths are written.
        if (random.bounded(8) == 0) r.coalescer.flush();
        for (const Frame& f : r.frames) {
            QVERIFY(f.packet.size() <= 65535);
            // A packet written alone may keep its broken checksum. Only what was joined has to
            // split into correct packets.
            if (f.header.gsoType == VnetHeader::kGsoNone) continue;
            ++joined;
            for (const QByteArray& part : splitBack(f))
                QVERIFY(OrvoTest::checksumsHold(part));
        }
        r.frames.clear();
    }
    // Without at least one joined frame the checksum loop above would have proved nothing.
    QVERIFY(joined > 0);
}

QTEST_APPLESS_MAIN(TestGroCoalescer)
#include "test-gro-coalescer.moc"
