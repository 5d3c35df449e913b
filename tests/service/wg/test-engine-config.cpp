// Engine configuration: what it accepts and rejects, the key text decoder,
// and an engine that does nothing before it is configured.
#include "service/wg/engine/engine.h"
#include "tests/service/wg/engine-pair.h"

#include <QTest>

using OrvoTest::EnginePair;
using OrvoWg::ObfParams;
using OrvoWg::Range;

// Lets a Range travel through QVariant, which the data columns and QFETCH use.
Q_DECLARE_METATYPE(OrvoWg::Range)

class TestEngineConfig : public QObject
{
    Q_OBJECT
private slots:
    void unconfiguredDoesNothing();
    void headerRanges_data();
    void headerRanges();
    void headerProtectionNeedsPrefix_data();
    void headerProtectionNeedsPrefix();
    void lowOrderPeerKey();
    void badChainIsLoggedOnly();
    void reconfigureStartsClean();
    void rejectedReconfigureStopsEverything();
    void decodeKey_data();
    void decodeKey();
    void hex();
};

void TestEngineConfig::unconfiguredDoesNothing()
{
    EnginePair p;
    QVERIFY(!p.a.isHandshaking());
    QVERIFY(!p.a.hasSession());
    const OrvoWg::EngineStats s = p.a.stats();
    // The counters are unsigned, so one check on the sum stands for a zero in each.
    QCOMPARE(s.txPackets + s.rxPackets + s.txBytes + s.rxBytes + s.sessionStartMs + s.lastHandshakeMs +
                 s.handshakes,
             uint64_t(0));
    p.a.startHandshake();
    p.a.tick();
    // 148 bytes is the length of a WireGuard handshake initiation, so the size alone gives no
    // reason to turn it away.
    const QByteArray junk(148, 1);
    EnginePair::deliver(p.a, junk);
    p.a.sendPacket(reinterpret_cast<const uint8_t*>(junk.constData()), 100);
    QVERIFY(p.da.outbox.isEmpty());
    QVERIFY(!p.a.isHandshaking());
    // Without a delegate the engine only logs what it could not send.
    OrvoWg::Engine lone(nullptr);
    QStringList lines;
    lone.logCallback = [&](const char* l) { lines << l; };
    // One chain, one junk packet of 10 bytes and the initiation give one log line each, and the
    // list below also fixes their order.
    ObfParams obf;
    obf.I1 = "<r 4>";
    obf.Jc = 1;
    obf.Jmin = obf.Jmax = 10;
    lone.configure({p.keyA, p.pubB, {}, 0, obf});
    lone.startHandshake();
    QCOMPARE(lines, QStringList({"NO DELEGATE: obf chain dropped", "NO DELEGATE: junk dropped",
                                 "NO DELEGATE: initiation dropped"}));
    // The handshake counts as begun even though nothing could leave.
    QVERIFY(lone.isHandshaking());
}

void TestEngineConfig::headerRanges_data()
{
    QTest::addColumn<Range>("h1");
    QTest::addColumn<Range>("h2");
    QTest::addColumn<Range>("h3");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("defaults") << Range{1, 1} << Range{2, 2} << Range{3, 3} << true;
    // Both ends belong to a range, so 25 lies in H1 and in H2. In the next row H2 starts at 26 and
    // the set is accepted.
    QTest::newRow("touching") << Range{20, 25} << Range{25, 29} << Range{10, 10} << false;
    QTest::newRow("adjacent") << Range{20, 25} << Range{26, 29} << Range{10, 10} << true;
    // A range of 0 to 0 is a value like the others and does not mean unset, so two of them
    // collide.
    QTest::newRow("two zero ranges") << Range{0, 0} << Range{0, 0} << Range{10, 10} << false;
    QTest::newRow("one inside another") << Range{100, 200} << Range{150, 150} << Range{10, 10} << false;
    // The upper end is above 2147483647, so a signed 32-bit comparison would get the order of the
    // ends wrong.
    QTest::newRow("wide apart") << Range{5, 4000000000u} << Range{2, 2} << Range{3, 3} << true;
    // H4 is not set by the test and keeps its default, which contains 4.
    QTest::newRow("overlaps transport") << Range{1, 1} << Range{2, 2} << Range{4, 4} << false;
}

void TestEngineConfig::headerRanges()
{
    QFETCH(Range, h1);
    QFETCH(Range, h2);
    QFETCH(Range, h3);
    QFETCH(bool, accepted);
    EnginePair p;
    ObfParams obf;
    obf.H1 = h1;
    obf.H2 = h2;
    obf.H3 = h3;
    QCOMPARE(p.configure(obf), accepted);
    if (!accepted) QCOMPARE(p.da.failures, QStringList{"H1..H4 must not overlap"});
    p.a.startHandshake();
    // A refused configuration must leave startHandshake with nothing to send, while an accepted
    // one sends exactly the initiation.
    QCOMPARE(p.da.outbox.size(), accepted ? 1 : 0);
}

void TestEngineConfig::headerProtectionNeedsPrefix_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<int>("s3");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("key, S3 11") << true << 11 << false;
    QTest::newRow("key, S3 12") << true << 12 << true;
    QTest::newRow("no key, S 0") << false << 0 << true;
}

void TestEngineConfig::headerProtectionNeedsPrefix()
{
    QFETCH(bool, key);
    QFETCH(int, s3);
    QFETCH(bool, accepted);
    EnginePair p;
    ObfParams obf;
    if (key) {
        obf.headerProtectionKey.fill(7);
        // The other three sit exactly at the minimum, so S3 alone decides: 11 is refused and 12
        // passes. Without a key there is no minimum and 0 is fine.
        obf.S1 = obf.S2 = obf.S4 = 12;
    }
    obf.S3 = s3;
    QCOMPARE(p.configure(obf), accepted);
    if (!accepted) QCOMPARE(p.da.failures, QStringList{"S1..S4 must be >= 12 to use header protection"});
}

void TestEngineConfig::lowOrderPeerKey()
{
    EnginePair p;
    p.a.configure({p.keyA, OrvoWg::Key{}, {}, 0, {}});
    QCOMPARE(p.da.failures, QStringList{"invalid remote public key"});
    // The refusal has to last beyond configure: a later start must not send to the refused peer.
    p.a.startHandshake();
    QVERIFY(p.da.outbox.isEmpty());
}

void TestEngineConfig::badChainIsLoggedOnly()
{
    EnginePair p;
    ObfParams obf;
    obf.I1 = "<x>";
    // Text without a tag raises no complaint, so the log holds the line for I1 only.
    obf.I3 = "no tags here";
    QVERIFY(p.configure(obf));
    QCOMPARE(p.logA, QStringList{"obf chain I1 parse failed: unknown tag <x>"});
    // A chain that does not parse costs only the chain, and the handshake still completes.
    QVERIFY(p.connect());
}

// A new configuration must never send with an earlier server's keys.
void TestEngineConfig::reconfigureStartsClean()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    // Shows that the counters had moved, so the zeros after the second configure mean a reset.
    QVERIFY(p.a.stats().txPackets > 0);
    QVERIFY(p.configure());
    QVERIFY(!p.a.hasSession());
    QCOMPARE(p.a.stats().txPackets, uint64_t(0));
    QCOMPARE(p.a.stats().handshakes, uint64_t(0));
    const QByteArray packet(40, 1);
    p.a.sendPacket(reinterpret_cast<const uint8_t*>(packet.constData()), 40);
    // With the session gone, neither the packet nor a new initiation may appear.
    QVERIFY(p.da.outbox.isEmpty());
    QVERIFY(p.connect());
}

// A rejected configuration leaves nothing of the previous one at work.
void TestEngineConfig::rejectedReconfigureStopsEverything()
{
    EnginePair p;
    QVERIFY(p.configure({}, 25));
    QVERIFY(p.connect());
    const QByteArray packet(40, 1);
    p.b.sendPacket(reinterpret_cast<const uint8_t*>(packet.constData()), 40);
    // Sealed by B while the session was live and kept for the end: A would deliver it if the old
    // receiving key had survived the refusal.
    const QByteArray fromB = p.db.outbox.takeFirst();
    ObfParams bad;
    // H1 keeps its default of 1, which this range covers.
    bad.H2 = {1, 2};
    p.a.configure({p.keyA, p.pubB, p.psk, 25, bad});
    QCOMPARE(p.da.failures, QStringList{"H1..H4 must not overlap"});
    QVERIFY(!p.a.hasSession());
    // Whatever the working session sent or delivered is cleared, so the empty checks below see
    // only what follows the refusal.
    p.da.outbox.clear();
    p.da.delivered.clear();
    p.a.sendPacket(reinterpret_cast<const uint8_t*>(packet.constData()), 40);
    // Far past the keepalive of 25 set above, so a timer left from the old configuration would
    // fire in this tick.
    p.now += 200000;
    p.a.tick();
    p.a.startHandshake();
    EnginePair::deliver(p.a, fromB);
    QVERIFY(p.da.outbox.isEmpty());
    QVERIFY(p.da.delivered.isEmpty());
}

void TestEngineConfig::decodeKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("written");
    // 32 bytes are 256 bits: 42 characters carry 252, the 43rd carries the last 4, and one "="
    // fills up to 44.
    const QByteArray good = QByteArray(32, '\x9c').toBase64();
    QTest::newRow("good") << good << true << true;
    QTest::newRow("44th not =") << good.left(43) + "A" << false << false;
    QTest::newRow("43 chars") << good.left(43) << false << false;
    QTest::newRow("45 chars") << good + "=" << false << false;
    QTest::newRow("= inside") << QByteArray(good).replace(10, 1, "=") << false << false;
    QTest::newRow("- inside") << QByteArray(good).replace(0, 1, "-") << false << false;
    // The 43rd character has two spare bits that must be zero, and "B" sets one of them. The text
    // is refused only after the bytes were written, so a caller must go by the result and not by
    // the buffer.
    QTest::newRow("low bits set") << good.left(42) + "B=" << false << true;
}

void TestEngineConfig::decodeKey()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(bool, written);
    uint8_t out[32];
    // A known fill shows whether the decoder touched the buffer. The good key decodes to 0x9c
    // bytes, so it cannot be mistaken for the fill.
    memset(out, 0x11, 32);
    QCOMPARE(OrvoWg::decodeKeyBase64(text.constData(), out), ok);
    const QByteArray got(reinterpret_cast<char*>(out), 32);
    QCOMPARE(got != QByteArray(32, 0x11), written);
    if (ok) QCOMPARE(got, QByteArray::fromBase64(text));
    QVERIFY(!OrvoWg::decodeKeyBase64(nullptr, out));
}

void TestEngineConfig::hex()
{
    // Two digits for each of the 4 bytes and one place for the ending zero, which QByteArray(out)
    // needs to find the end.
    char out[9];
    // The nibbles 0, 9, a and f are the edges where digits turn into letters, and 0x00 must keep
    // both its digits.
    const uint8_t data[4] = {0x00, 0x9f, 0xa0, 0xff};
    OrvoWg::hexEncode(out, data, 4);
    QCOMPARE(QByteArray(out), QByteArray("009fa0ff"));
}

QTEST_GUILESS_MAIN(TestEngineConfig)
#include "test-engine-config.moc"
