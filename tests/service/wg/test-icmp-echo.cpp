#include "service/wg/icmp-echo.h"

#include <QTest>

#include <vector>

using Bytes = std::vector<uint8_t>;
Q_DECLARE_METATYPE(Bytes)

namespace {

// An IPv4 ICMP packet with `optionWords` words of options and a 6-byte payload.
Bytes icmpPacket(uint8_t type, int optionWords = 0, uint8_t protocol = 1)
{
    const size_t h = 20 + 4 * size_t(optionWords);
    Bytes p(h + 8 + 6, 0);
    p[0] = uint8_t(0x40 | (h / 4));
    p[3] = uint8_t(p.size());
    p[8] = 17; // odd TTL, must survive
    p[9] = protocol;
    const uint8_t src[4] = {10, 8, 0, 2}, dst[4] = {10, 8, 0, 1};
    std::copy(src, src + 4, p.begin() + 12);
    std::copy(dst, dst + 4, p.begin() + 16);
    for (size_t i = 20; i < h; ++i)
        p[i] = 1; // NOP options
    p[h] = type;
    p[h + 4] = 0xAB; // identifier
    p[h + 7] = 9;    // sequence
    for (size_t i = h + 8; i < p.size(); ++i)
        p[i] = uint8_t(i);
    return p;
}

} // namespace

class TestIcmpEcho : public QObject
{
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
    void probeLayout();
    void parseIpv4_data();
    void parseIpv4();
    void echoRequestFilter_data();
    void echoRequestFilter();
    void replyWithOptions_data();
    void replyWithOptions();
};

void TestIcmpEcho::checksum_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("expected");
    // The worked example of RFC 1071 section 3: sum ddf2, complement 220d.
    QTest::newRow("rfc1071") << Bytes{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7} << 0x220d;
    QTest::newRow("odd byte is a high half") << Bytes{0x01} << 0xfeff;
    QTest::newRow("carries fold") << Bytes{0xff, 0xff, 0xff, 0xff, 0x00, 0x02} << 0xfffd;
    QTest::newRow("empty") << Bytes{} << 0xffff;
}

void TestIcmpEcho::checksum()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(ipChecksum(bytes.data(), bytes.size())), expected);
}

void TestIcmpEcho::probeLayout()
{
    const auto p = buildIcmpEchoProbe(0x0A080002, 0x0A080001, 0x4F52, 0xFFFF);
    const Bytes head(p.begin(), p.begin() + 12);
    QCOMPARE(head, (Bytes{0x45, 0, 0, 36, 0, 0, 0, 0, 64, 1, head[10], head[11]}));
    QCOMPARE(Bytes(p.begin() + 12, p.begin() + 20), (Bytes{10, 8, 0, 2, 10, 8, 0, 1}));
    QCOMPARE(Bytes(p.begin() + 20, p.begin() + 22), (Bytes{8, 0}));
    QCOMPARE(Bytes(p.begin() + 24, p.end()),
             (Bytes{0x4F, 0x52, 0xFF, 0xFF, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23}));
    // A correct checksum makes its range sum to zero.
    QCOMPARE(int(ipChecksum(p.data(), 20)), 0);
    QCOMPARE(int(ipChecksum(p.data() + 20, 16)), 0);
    QVERIFY(isIcmpEchoRequest(p.data(), p.size()));
}

void TestIcmpEcho::parseIpv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("value");
    QTest::newRow("plain") << "10.8.0.1" << true << 0x0A080001u;
    QTest::newRow("blanks") << "  192.0.2.254\t" << true << 0xC00002FEu;
    QTest::newRow("zero") << "0.0.0.0" << true << 0u;
    QTest::newRow("short form") << "10.1" << false << 0u;
    QTest::newRow("prefix") << "10.8.0.1/24" << false << 0u;
    QTest::newRow("v6") << "fd00::1" << false << 0u;
    QTest::newRow("inner blank") << "10. 8.0.1" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

void TestIcmpEcho::parseIpv4()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(uint, value);
    uint32_t out = 7;
    QCOMPARE(parseIpv4HostOrder(text, &out), ok);
    QCOMPARE(out, ok ? value : 7u);
}

void TestIcmpEcho::echoRequestFilter_data()
{
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<bool>("request");
    QTest::newRow("echo request") << icmpPacket(8) << true;
    QTest::newRow("with options") << icmpPacket(8, 2) << true;
    QTest::newRow("echo reply") << icmpPacket(0) << false;
    QTest::newRow("udp") << icmpPacket(8, 0, 17) << false;
    Bytes v6 = icmpPacket(8);
    v6[0] = 0x65;
    QTest::newRow("ipv6 nibble") << v6 << false;
    Bytes tooLongHeader = icmpPacket(8);
    tooLongHeader[0] = 0x4F; // 60-byte header in a 34-byte packet
    QTest::newRow("header past the end") << tooLongHeader << false;
    Bytes tiny = icmpPacket(8);
    tiny[0] = 0x44; // header length below 20
    QTest::newRow("header below 20") << tiny << false;
    const Bytes full = icmpPacket(8);
    QTest::newRow("no room for icmp") << Bytes(full.begin(), full.begin() + 27) << false;
    QTest::newRow("shorter than a header") << Bytes(full.begin(), full.begin() + 19) << false;
}

void TestIcmpEcho::echoRequestFilter()
{
    QFETCH(Bytes, packet);
    QFETCH(bool, request);
    QCOMPARE(isIcmpEchoRequest(packet.data(), packet.size()), request);
}

void TestIcmpEcho::replyWithOptions_data()
{
    QTest::addColumn<int>("optionWords");
    QTest::newRow("plain header") << 0;
    QTest::newRow("options") << 3;
}

void TestIcmpEcho::replyWithOptions()
{
    QFETCH(int, optionWords);
    Bytes p = icmpPacket(8, optionWords);
    const Bytes before = p;
    makeIcmpEchoReply(p.data(), p.size());
    const size_t h = 20 + 4 * size_t(optionWords);
    QCOMPARE(int(p[h]), 0);
    QCOMPARE(Bytes(p.begin() + 12, p.begin() + 16), Bytes(before.begin() + 16, before.begin() + 20));
    QCOMPARE(Bytes(p.begin() + 16, p.begin() + 20), Bytes(before.begin() + 12, before.begin() + 16));
    QCOMPARE(int(ipChecksum(p.data(), h)), 0);
    QCOMPARE(int(ipChecksum(p.data() + h, p.size() - h)), 0);
    // TTL, identifier, sequence, code and payload are kept.
    QCOMPARE(int(p[8]), 17);
    QCOMPARE(Bytes(p.begin() + h + 4, p.end()), Bytes(before.begin() + h + 4, before.end()));
}

QTEST_GUILESS_MAIN(TestIcmpEcho)
#include "test-icmp-echo.moc"
