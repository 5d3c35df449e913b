// Datagram layouts on the wire and their recognition: prefixes, type
// ranges, header protection, trailers, padding, junk and chain datagrams.
#include "service/wg/engine/engine.h"
#include "tests/service/wg/engine-pair.h"

#include "service/wg/engine/orvo-crypto.h"

#include <QSet>
#include <QTest>

#include <sodium.h>

using OrvoTest::EnginePair;
using OrvoWg::ObfParams;
using OrvoWg::Range;

namespace {

quint32 le32(const QByteArray& d, int at)
{
    return quint8(d[at]) | quint8(d[at + 1]) << 8 | quint8(d[at + 2]) << 16 |
           quint32(quint8(d[at + 3])) << 24;
}

void send(OrvoWg::Engine& e, const QByteArray& p)
{
    e.sendPacket(reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size()));
}

// Sends one n-byte packet from a and returns the transport datagram it made.
QByteArray transportOf(EnginePair& p, int n)
{
    p.da.outbox.clear();
    send(p.a, QByteArray(n, 'x'));
    return p.da.outbox.value(0);
}

} // namespace

Q_DECLARE_METATYPE(OrvoWg::ObfParams)

class TestObfuscation : public QObject
{
    Q_OBJECT
private slots:
    void plainWireGuardByDefault();
    void prefixAndTypeRange();
    void bothSidesUnderstand_data();
    void bothSidesUnderstand();
    void responseLength();
    void trailerLength_data();
    void trailerLength();
    void keepaliveWithPrefix();
    void headerProtectionIsFresh();
    void headerProtectionMasksTransportHeader();
    void padding_data();
    void padding();
    void junkAndChains_data();
    void junkAndChains();
    void junkLengthsCoverTheRange();
    void kindsFallThrough();
    void negativePrefixNotReceived_data();
    void negativePrefixNotReceived();
    void cookieReplyUnderObfuscation();
};

void TestObfuscation::plainWireGuardByDefault()
{
    EnginePair p;
    QVERIFY(p.configure());
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.size(), 1);
    const QByteArray init = p.da.outbox.first();
    QCOMPARE(init.size(), 148);
    QCOMPARE(init.left(4).toHex(), QByteArray("01000000"));
    p.pump();
    QCOMPARE(transportOf(p, 10).left(4).toHex(), QByteArray("04000000"));
    QCOMPARE(transportOf(p, 10).size(), 32 + 10);
}

void TestObfuscation::prefixAndTypeRange()
{
    EnginePair p;
    ObfParams obf;
    obf.H1 = {100, 200};
    obf.S1 = 20;
    QVERIFY(p.configure(obf));
    for (int i = 0; i < 20; ++i) {
        p.da.outbox.clear();
        p.a.startHandshake();
        const QByteArray d = p.da.outbox.value(0);
        QCOMPARE(d.size(), 168);
        QVERIFY(le32(d, 20) >= 100 && le32(d, 20) <= 200);
    }
}

void TestObfuscation::bothSidesUnderstand_data()
{
    QTest::addColumn<ObfParams>("obf");
    ObfParams o;
    QTest::newRow("defaults") << o;
    o.S1 = 15, o.S2 = 40, o.S3 = 20, o.S4 = 13;
    o.H1 = {1000, 2000}, o.H2 = {5, 5}, o.H3 = {7, 9}, o.H4 = {3000000000u, 4294967295u};
    QTest::newRow("prefixes and ranges") << o;
    o.randomTrailers = true;
    QTest::newRow("trailers") << o;
    o.headerProtectionKey.fill(0x3c);
    QTest::newRow("header protection") << o;
    o.contentPadding = {0, 499};
    o.Jc = 4, o.Jmin = 10, o.Jmax = 300;
    o.I1 = "<b 0xc0ffee><t><rc 20>";
    o.I2 = "<rd 100><r 33>";
    QTest::newRow("everything") << o;
    ObfParams wide;
    wide.H1 = {0, 0}, wide.H2 = {1, 1}, wide.H3 = {2, 2}, wide.H4 = {3, 4294967295u};
    QTest::newRow("zero and full ranges") << wide;
}

void TestObfuscation::bothSidesUnderstand()
{
    QFETCH(ObfParams, obf);
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    for (int n : {0, 1, 100, 468, 1400, 65535}) {
        p.da.delivered.clear();
        p.db.delivered.clear();
        send(p.a, OrvoTest::ipv4Packet(n));
        send(p.b, OrvoTest::ipv4Packet(n, 0xa5));
        p.pump();
        QCOMPARE(p.db.delivered.size(), n + 20 <= 65535 ? 1 : 0);
        QCOMPARE(p.da.delivered.size(), p.db.delivered.size());
        if (n + 20 > 65535) continue;
        // Padding, if any, follows the packet; the packet itself arrives intact.
        QCOMPARE(p.db.delivered[0].left(n + 20), OrvoTest::ipv4Packet(n));
        QCOMPARE(p.da.delivered[0].left(n + 20), OrvoTest::ipv4Packet(n, 0xa5));
    }
}

void TestObfuscation::responseLength()
{
    for (bool trailers : {false, true}) {
        ObfParams obf;
        obf.S2 = 10;
        obf.randomTrailers = trailers;
        EnginePair p;
        QVERIFY(p.configure(obf));
        p.a.startHandshake();
        EnginePair::deliver(p.b, p.da.outbox.takeFirst());
        QCOMPARE(p.db.outbox.size(), 1);
        const QByteArray response = p.db.outbox.takeFirst().left(10 + 92);
        EnginePair::deliver(p.a, response + 'x');
        QCOMPARE(p.a.hasSession(), trailers);
        EnginePair::deliver(p.a, response);
        QVERIFY(p.a.hasSession());
    }
}

// A trailer keeps a handshake datagram under 500 bytes; from 500 on there is none.
void TestObfuscation::trailerLength_data()
{
    QTest::addColumn<int>("s1");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::newRow("S1 20") << 20 << 168 << 499;
    QTest::newRow("one byte of room") << 351 << 499 << 499;
    QTest::newRow("no room") << 352 << 500 << 500;
}

void TestObfuscation::trailerLength()
{
    QFETCH(int, s1);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    ObfParams obf;
    obf.S1 = s1;
    obf.randomTrailers = true;
    EnginePair p;
    QVERIFY(p.configure(obf));
    QSet<int> sizes;
    for (int i = 0; i < 40; ++i) {
        p.da.outbox.clear();
        p.a.startHandshake();
        const int size = int(p.da.outbox.value(0).size());
        QVERIFY2(size >= shortest && size <= longest, qPrintable(QString::number(size)));
        sizes << size;
    }
    if (longest > shortest) QVERIFY(sizes.size() > 1);
}

void TestObfuscation::keepaliveWithPrefix()
{
    ObfParams obf;
    obf.S4 = 8;
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    const QByteArray keepalive = transportOf(p, 0);
    QCOMPARE(keepalive.size(), 40);
    const uint64_t before = p.b.stats().rxPackets;
    EnginePair::deliver(p.b, keepalive);
    QCOMPARE(p.b.stats().rxPackets, before + 1);
}

void TestObfuscation::headerProtectionIsFresh()
{
    ObfParams obf;
    obf.S1 = obf.S2 = obf.S3 = obf.S4 = 12;
    obf.headerProtectionKey.fill(0x99);
    EnginePair p;
    QVERIFY(p.configure(obf));
    p.a.startHandshake();
    p.now += 25; // a later timestamp, past the flood guard
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.size(), 2);
    const QByteArray one = p.da.outbox[0], two = p.da.outbox[1];
    QVERIFY(one.mid(12, 4) != two.mid(12, 4));
    // Types are masked, so they are no longer the plain 1.
    QVERIFY(le32(one, 12) != 1 || le32(two, 12) != 1);
    EnginePair::deliver(p.b, one);
    QCOMPARE(p.db.outbox.size(), 1);
    p.now += 25;
    EnginePair::deliver(p.b, two);
    QCOMPARE(p.db.outbox.size(), 2);
}

// The mask covers the whole 16-byte header (type, receiver, counter) and
// starts at the message, with the datagram's first 12 bytes as nonce.
void TestObfuscation::headerProtectionMasksTransportHeader()
{
    ObfParams obf;
    obf.S1 = obf.S2 = obf.S3 = 12;
    obf.S4 = 14;
    obf.H4 = {500, 600};
    obf.headerProtectionKey.fill(0x42);
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    QByteArray one = transportOf(p, 20), two = transportOf(p, 20);
    for (QByteArray* d : {&one, &two}) {
        auto* u = reinterpret_cast<uint8_t*>(d->data());
        OrvoCrypto::chacha20Xor(u + 14, u + 14, 16, obf.headerProtectionKey.data(), u, 0);
        QVERIFY(le32(*d, 14) >= 500 && le32(*d, 14) <= 600);
    }
    QCOMPARE(one.mid(18, 4), two.mid(18, 4));
    QCOMPARE(le32(two, 22), le32(one, 22) + 1);
    QCOMPARE(le32(one, 26), 0u);
    QCOMPARE(le32(two, 26), 0u);
}

void TestObfuscation::padding_data()
{
    QTest::addColumn<bool>("trailers");
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("packet");
    QTest::addColumn<int>("minPad");
    QTest::addColumn<int>("maxPad");
    QTest::newRow("trailers, 400") << true << Range{0, 0} << 400 << 0 << 67;
    QTest::newRow("trailers, 470") << true << Range{0, 0} << 470 << 0 << 0;
    QTest::newRow("range, 100") << false << Range{10, 20} << 100 << 10 << 20;
    QTest::newRow("range, 460") << false << Range{10, 20} << 460 << 8 << 8;
    QTest::newRow("range, 470") << false << Range{10, 20} << 470 << 0 << 0;
    QTest::newRow("off") << false << Range{0, 0} << 10 << 0 << 0;
}

Q_DECLARE_METATYPE(OrvoWg::Range)

void TestObfuscation::padding()
{
    QFETCH(bool, trailers);
    QFETCH(Range, range);
    QFETCH(int, packet);
    QFETCH(int, minPad);
    QFETCH(int, maxPad);
    ObfParams obf;
    obf.randomTrailers = trailers;
    obf.contentPadding = range;
    obf.S4 = 5; // the prefix does not count against the budget
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    int seenMax = 0;
    for (int i = 0; i < 50; ++i) {
        const int pad = transportOf(p, packet).size() - 5 - 32 - packet;
        QVERIFY2(pad >= minPad && pad <= maxPad, qPrintable(QString::number(pad)));
        seenMax = qMax(seenMax, pad);
    }
    if (maxPad > 10) QVERIFY(seenMax > minPad);
}

void TestObfuscation::junkAndChains_data()
{
    QTest::addColumn<ObfParams>("obf");
    QTest::addColumn<QList<int>>("sizes");
    ObfParams o;
    o.Jc = 3, o.Jmin = 40, o.Jmax = 40;
    QTest::newRow("three junk") << o << QList<int>{40, 40, 40};
    o.Jc = 2, o.Jmin = 0, o.Jmax = 0;
    QTest::newRow("empty junk") << o << QList<int>{};
    ObfParams c;
    c.I1 = "<b 0xf00d><r 4>";
    c.I4 = "<r 0>"; // zero bytes: skipped at send time
    c.I5 = "<t>";
    c.Jc = 1, c.Jmin = 7, c.Jmax = 7;
    QTest::newRow("chains then junk") << c << QList<int>{6, 4, 7};
}

void TestObfuscation::junkAndChains()
{
    QFETCH(ObfParams, obf);
    QFETCH(QList<int>, sizes);
    EnginePair p;
    QVERIFY(p.configure(obf));
    for (int attempt = 0; attempt < 2; ++attempt) {
        p.da.outbox.clear();
        if (attempt == 0) p.a.startHandshake();
        p.now += 5000;
        if (attempt == 1) p.a.tick(); // a retry is preceded by them too
        QList<int> got;
        for (const QByteArray& d : p.da.outbox)
            got << int(d.size());
        QCOMPARE(got.takeLast(), 148);
        QCOMPARE(got, sizes);
        if (!obf.I1.empty()) QCOMPARE(p.da.outbox[0].left(2).toHex(), QByteArray("f00d"));
    }
    // Junk and chains are never answered; the handshake still completes.
    p.pump();
    QVERIFY(p.a.hasSession());
}

void TestObfuscation::junkLengthsCoverTheRange()
{
    ObfParams obf;
    obf.Jc = 60, obf.Jmin = 10, obf.Jmax = 12;
    EnginePair p;
    QVERIFY(p.configure(obf));
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.size(), 61);
    QSet<int> sizes;
    for (int i = 0; i < 60; ++i)
        sizes << int(p.da.outbox[i].size());
    QCOMPARE(sizes, QSet<int>({10, 11, 12}));
}

// A transport datagram whose random prefix happens to read as an initiation
// type (wide H1 at offset 0) must still reach the transport path.
void TestObfuscation::kindsFallThrough()
{
    ObfParams obf;
    obf.H1 = {16, 0xf0000000u}, obf.H2 = {1, 1}, obf.H3 = {2, 2}, obf.H4 = {3, 3};
    obf.S4 = 8;
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    p.db.delivered.clear();
    for (int i = 0; i < 40; ++i) {
        const QByteArray d = transportOf(p, 148 - 8 - 32);
        QCOMPARE(d.size(), 148);
        EnginePair::deliver(p.b, d);
    }
    QCOMPARE(p.db.delivered.size(), 40);
}

// A kind whose prefix length is negative is skipped on receipt, although
// its datagrams still go out without a prefix.
void TestObfuscation::negativePrefixNotReceived_data()
{
    QTest::addColumn<int>("s1");
    QTest::addColumn<int>("s2");
    QTest::addColumn<bool>("session");
    QTest::newRow("zero prefixes") << 0 << 0 << true;
    QTest::newRow("S1 negative") << -1 << 0 << false;
    QTest::newRow("S2 negative") << 0 << -5 << false;
}

void TestObfuscation::negativePrefixNotReceived()
{
    QFETCH(int, s1);
    QFETCH(int, s2);
    QFETCH(bool, session);
    ObfParams obf;
    obf.S1 = s1, obf.S2 = s2;
    EnginePair p;
    QVERIFY(p.configure(obf));
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.value(0).size(), 148);
    p.pump();
    QCOMPARE(p.a.hasSession(), session);
}

// A cookie reply framed as the server would: S3 prefix, a type from H3, the
// whole message masked. It must arm mac2 of the next initiation.
void TestObfuscation::cookieReplyUnderObfuscation()
{
    QVERIFY(sodium_init() >= 0);
    ObfParams obf;
    obf.S1 = obf.S2 = obf.S4 = 12;
    obf.S3 = 30;
    obf.H3 = {70000, 80000};
    obf.headerProtectionKey.fill(0x5e);
    EnginePair p;
    QVERIFY(p.configure(obf));
    p.a.startHandshake();
    QByteArray init = p.da.outbox.takeFirst();
    auto u8 = [](QByteArray& b) { return reinterpret_cast<uint8_t*>(b.data()); };
    auto unmask = [&](QByteArray& d, int offset, int len) {
        OrvoCrypto::chacha20Xor(u8(d) + offset, u8(d) + offset, len, obf.headerProtectionKey.data(), u8(d),
                                0);
    };
    unmask(init, 12, 148);
    const QByteArray mac1 = init.mid(12 + 116, 16);
    QByteArray key(32, 0), label = "cookie--" + QByteArray(reinterpret_cast<const char*>(p.pubB.data()), 32);
    OrvoCrypto::blake2s(u8(key), 32, u8(label), 40);
    QByteArray d(30 + 64, 0), cookie(16, 'k');
    OrvoCrypto::randomBytes(u8(d), 30 + 32);
    d[30] = char(0x71); // 70001 little-endian
    d[31] = char(0x11);
    d[32] = char(0x01);
    d[33] = 0;
    unsigned long long n = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(u8(d) + 30 + 32, &n, u8(cookie), 16,
                                               reinterpret_cast<const uint8_t*>(mac1.constData()), 16,
                                               nullptr, u8(d) + 30 + 8, u8(key));
    unmask(d, 30, 64);
    EnginePair::deliver(p.a, d);
    p.now += 5000;
    p.a.tick();
    QByteArray retry = p.da.outbox.takeLast();
    unmask(retry, 12, 148);
    QByteArray mac2(16, 0);
    OrvoCrypto::blake2s(u8(mac2), 16, u8(retry) + 12, 132, u8(cookie), 16);
    QCOMPARE(retry.mid(12 + 132, 16).toHex(), mac2.toHex());
}

QTEST_GUILESS_MAIN(TestObfuscation)
#include "test-obfuscation.moc"
