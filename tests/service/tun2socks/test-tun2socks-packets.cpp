// The translator's pure parts: packet rewriting with its checksums, the flow
// table, the command line and the SOCKS5 datagram header.
#include "service/tun2socks/ip-packet.h"
#include "service/tun2socks/nat-table.h"
#include "service/tun2socks/socks5-client.h"
#include "service/tun2socks/tun2socks-options.h"

#include <QTest>

using namespace OrvoTun2socks;

namespace {

constexpr uint32_t kApp = 0xC6120001;  // 198.18.0.1
constexpr uint32_t kDest = 0xCB007101; // 203.0.113.1

// A TCP segment with correct checksums, 4 payload bytes.
std::vector<uint8_t> tcpSegment(FlowAddress from, FlowAddress to, uint8_t flags)
{
    std::vector<uint8_t> p = buildUdpPacket(from, to, reinterpret_cast<const uint8_t*>("abcdefghijkl"), 16);
    p.resize(20 + 20 + 4);
    p[3] = uint8_t(p.size());
    p[9] = kProtoTcp;
    p[10] = p[11] = 0;
    const uint16_t ipSum = uint16_t(~onesSum(p.data(), 20));
    p[10] = uint8_t(ipSum >> 8);
    p[11] = uint8_t(ipSum);
    uint8_t* t = p.data() + 20;
    std::memset(t + 4, 0x11, 8); // sequence and acknowledgement
    t[12] = 5 << 4;
    t[13] = flags;
    t[14] = 0xFF;
    t[15] = t[16] = t[17] = t[18] = t[19] = 0;
    std::memcpy(t + 20, "data", 4);
    return p;
}

uint32_t pseudoSum(const std::vector<uint8_t>& p)
{
    uint8_t pseudo[12];
    std::memcpy(pseudo, p.data() + 12, 8);
    pseudo[8] = 0;
    pseudo[9] = p[9];
    const uint16_t len = uint16_t(p.size() - 20);
    pseudo[10] = uint8_t(len >> 8);
    pseudo[11] = uint8_t(len);
    return onesSum(pseudo, 12);
}

// A checksum is right when the sum over what it covers, itself included, is 0xFFFF.
bool transportChecksumValid(const std::vector<uint8_t>& p)
{
    return onesSum(p.data() + 20, p.size() - 20, pseudoSum(p)) == 0xFFFF;
}

bool ipChecksumValid(const std::vector<uint8_t>& p)
{
    return onesSum(p.data(), 20) == 0xFFFF;
}

void setTcpChecksum(std::vector<uint8_t>& p, uint16_t value)
{
    p[36] = uint8_t(value >> 8);
    p[37] = uint8_t(value);
}

} // namespace

class TestTun2socksPackets : public QObject
{
    Q_OBJECT

private slots:
    void rewriteKeepsChecksums_data();
    void rewriteKeepsChecksums();
    void partialChecksumStaysThePseudoHeaderSum();
    void parseRefusesWhatItCannotTranslate();
    void udpPacketIsWellFormed();
    void natOpensOnlyOnSyn();
    void natReplacesAnEndedFlowOnANewSyn();
    void natExpiresUnclaimedAndEndedFlows();
    void options_data();
    void options();
    void udpHeaderRoundTrip();
};

void TestTun2socksPackets::rewriteKeepsChecksums_data()
{
    QTest::addColumn<uint32_t>("newSource");
    QTest::addColumn<uint32_t>("newDestination");
    QTest::addColumn<uint16_t>("newSourcePort");
    QTest::newRow("toward the listener") << 0xC6120002u << kApp << uint16_t(1024);
    QTest::newRow("back to the application") << kDest << kApp << uint16_t(443);
    QTest::newRow("carry across 0xffff") << 0xFFFFFFFFu << 0x00000001u << uint16_t(65535);
}

void TestTun2socksPackets::rewriteKeepsChecksums()
{
    QFETCH(uint32_t, newSource);
    QFETCH(uint32_t, newDestination);
    QFETCH(uint16_t, newSourcePort);
    for (uint8_t proto : {kProtoTcp, kProtoUdp}) {
        std::vector<uint8_t> p =
            proto == kProtoTcp
                ? tcpSegment({kApp, 40000}, {kDest, 443}, kTcpSyn)
                : buildUdpPacket({kApp, 40000}, {kDest, 53}, reinterpret_cast<const uint8_t*>("query"), 5);
        if (proto == kProtoTcp) {
            setTcpChecksum(p, 0);
            setTcpChecksum(p, uint16_t(~onesSum(p.data() + 20, p.size() - 20, pseudoSum(p))));
        }
        QVERIFY(transportChecksumValid(p));
        PacketInfo info;
        QVERIFY(parsePacket(p.data(), p.size(), &info));
        rewritePacket(p.data(), info, {newSource, newSourcePort}, {newDestination, 8080}, false);
        PacketInfo after;
        QVERIFY(parsePacket(p.data(), p.size(), &after));
        QCOMPARE(after.source, (FlowAddress{newSource, newSourcePort}));
        QCOMPARE(after.destination, (FlowAddress{newDestination, 8080}));
        QVERIFY(ipChecksumValid(p));
        QVERIFY2(transportChecksumValid(p), proto == kProtoTcp ? "tcp" : "udp");
    }
}

void TestTun2socksPackets::partialChecksumStaysThePseudoHeaderSum()
{
    // With the checksum left to the device, the field holds the pseudo-header
    // sum alone; after the rewrite it must be the new pseudo-header's sum.
    std::vector<uint8_t> p = tcpSegment({kApp, 40000}, {kDest, 443}, kTcpAck);
    setTcpChecksum(p, uint16_t(pseudoSum(p)));
    PacketInfo info;
    QVERIFY(parsePacket(p.data(), p.size(), &info));
    rewritePacket(p.data(), info, {0xC6120002u, 1024}, {kApp, 33333}, true);
    QCOMPARE(uint16_t(p[36] << 8 | p[37]), uint16_t(pseudoSum(p)));
    QVERIFY(ipChecksumValid(p));
}

void TestTun2socksPackets::parseRefusesWhatItCannotTranslate()
{
    std::vector<uint8_t> p = tcpSegment({kApp, 1}, {kDest, 2}, kTcpSyn);
    PacketInfo info;
    QVERIFY(parsePacket(p.data(), p.size(), &info));
    QCOMPARE(info.tcpFlags, kTcpSyn);
    QCOMPARE(info.payloadOffset, size_t(40));
    QVERIFY(!parsePacket(p.data(), p.size() - 10, &info)); // shorter than its IP length
    std::vector<uint8_t> fragment = p;
    fragment[6] = 0x20; // more fragments
    QVERIFY(!parsePacket(fragment.data(), fragment.size(), &info));
    std::vector<uint8_t> icmp = p;
    icmp[9] = 1;
    QVERIFY(!parsePacket(icmp.data(), icmp.size(), &info));
    std::vector<uint8_t> v6 = p;
    v6[0] = 0x60;
    QVERIFY(!parsePacket(v6.data(), v6.size(), &info));
}

void TestTun2socksPackets::udpPacketIsWellFormed()
{
    const std::vector<uint8_t> p =
        buildUdpPacket({kDest, 53}, {kApp, 40000}, reinterpret_cast<const uint8_t*>("answer"), 6);
    QCOMPARE(p.size(), size_t(34));
    QVERIFY(ipChecksumValid(p));
    QVERIFY(transportChecksumValid(p));
    PacketInfo info;
    QVERIFY(parsePacket(p.data(), p.size(), &info));
    QCOMPARE(info.source, (FlowAddress{kDest, 53}));
    QCOMPARE(std::string(reinterpret_cast<const char*>(p.data() + info.payloadOffset), 6),
             std::string("answer"));
}

void TestTun2socksPackets::natOpensOnlyOnSyn()
{
    NatTable nat;
    NatFlow flow;
    QVERIFY(!nat.outbound({kApp, 40000}, {kDest, 443}, false, 0, &flow)); // a stray ACK opens nothing
    QVERIFY(nat.outbound({kApp, 40000}, {kDest, 443}, true, 0, &flow));
    NatFlow again;
    QVERIFY(nat.outbound({kApp, 40000}, {kDest, 443}, true, 5, &again)); // a retransmitted SYN
    QCOMPARE(again.port, flow.port);
    NatFlow other;
    QVERIFY(nat.outbound({kApp, 40001}, {kDest, 443}, true, 5, &other));
    QVERIFY(other.port != flow.port);
    NatFlow back;
    QVERIFY(nat.inbound(flow.port, &back));
    QCOMPARE(back.destination, (FlowAddress{kDest, 443}));
    QCOMPARE(back.application, (FlowAddress{kApp, 40000}));
    QVERIFY(nat.claim(flow.port, &back));
}

void TestTun2socksPackets::natReplacesAnEndedFlowOnANewSyn()
{
    NatTable nat;
    NatFlow first;
    QVERIFY(nat.outbound({kApp, 40000}, {kDest, 443}, true, 0, &first));
    QVERIFY(nat.claim(first.port, &first));
    nat.release(first.port, 10);
    NatFlow second;
    QVERIFY(nat.outbound({kApp, 40000}, {kDest, 443}, true, 20, &second));
    QVERIFY(second.port != first.port);
    NatFlow old;
    QVERIFY(nat.inbound(first.port, &old)); // the ended flow's last packets still find their way
    QVERIFY(!nat.claim(first.port, &old));
}

void TestTun2socksPackets::natExpiresUnclaimedAndEndedFlows()
{
    NatTable nat;
    NatFlow idle, live, ended;
    QVERIFY(nat.outbound({kApp, 1}, {kDest, 443}, true, 0, &idle));
    QVERIFY(nat.outbound({kApp, 2}, {kDest, 443}, true, 0, &live));
    QVERIFY(nat.outbound({kApp, 3}, {kDest, 443}, true, 0, &ended));
    QVERIFY(nat.claim(live.port, &live));
    QVERIFY(nat.claim(ended.port, &ended));
    nat.release(ended.port, 1000);
    nat.expire(NatTable::kUnclaimedLifetimeMs + 1);
    QCOMPARE(nat.size(), size_t(2));
    nat.expire(1000 + NatTable::kClosedLifetimeMs + 1);
    QCOMPARE(nat.size(), size_t(1)); // a claimed flow lives as long as its relay, however quiet
    NatFlow f;
    QVERIFY(nat.inbound(live.port, &f));
}

void TestTun2socksPackets::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    const QString postUp = QStringLiteral(
        "netsh interface ip set address name=ORVO source=static addr=198.18.0.1 mask=255.255.128.0");
    const QStringList good{"-device",   "ORVO", "-proxy",       "socks5://127.0.0.1:10808",
                           "-mtu",      "1420", "-tun-post-up", postUp,
                           "-loglevel", "info"};
    QTest::newRow("the backend's line") << good << true;
    QTest::newRow("no proxy") << (QStringList{"-device", "ORVO"} + good.mid(4)) << false;
    QTest::newRow("proxy by name") << (QStringList{"-proxy", "socks5://localhost:1", "-tun-post-up", postUp})
                                   << false;
    QTest::newRow("port out of range")
        << (QStringList{"-proxy", "socks5://127.0.0.1:70000", "-tun-post-up", postUp}) << false;
    QTest::newRow("post-up not a netsh address")
        << (QStringList{"-proxy", "socks5://127.0.0.1:1", "-tun-post-up", "rm -rf /"}) << false;
    QTest::newRow("mask with a hole")
        << (QStringList{"-proxy", "socks5://127.0.0.1:1", "-tun-post-up",
                        "netsh interface ip set address name=ORVO addr=198.18.0.1 mask=255.0.255.0"})
        << false;
    QTest::newRow("no post-up") << (QStringList{"-proxy", "socks5://127.0.0.1:1"}) << false;
    QTest::newRow("unknown option") << (good + QStringList{"-fwmark", "1"}) << false;
    QTest::newRow("value missing") << (good + QStringList{"-mtu"}) << false;
}

void TestTun2socksPackets::options()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    std::vector<std::string> argv;
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    Tun2socksOptions o;
    std::string error;
    QCOMPARE(parseOptions(argv, &o, &error), ok);
    if (!ok) {
        QVERIFY(!error.empty());
        return;
    }
    QCOMPARE(o.device, std::string("ORVO"));
    QCOMPARE(o.proxy.address, 0x7F000001u);
    QCOMPARE(o.proxy.port, uint16_t(10808));
    QCOMPARE(o.mtu, 1420);
    QCOMPARE(o.address, kApp);
    QCOMPARE(o.mask, 0xFFFF8000u);
}

void TestTun2socksPackets::udpHeaderRoundTrip()
{
    uint8_t h[kUdpHeaderV4 + 2];
    encodeUdpHeader({kDest, 53}, h);
    FlowAddress from;
    size_t length = 0;
    QVERIFY(decodeUdpHeader(h, sizeof h, &from, &length));
    QCOMPARE(from, (FlowAddress{kDest, 53}));
    QCOMPARE(length, kUdpHeaderV4);
    h[2] = 1; // a fragment: not reassembled
    QVERIFY(!decodeUdpHeader(h, sizeof h, &from, &length));
    h[2] = 0;
    h[3] = 3; // a name
    QVERIFY(!decodeUdpHeader(h, sizeof h, &from, &length));
}

QTEST_GUILESS_MAIN(TestTun2socksPackets)
#include "test-tun2socks-packets.moc"
