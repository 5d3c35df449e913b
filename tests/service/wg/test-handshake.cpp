// The handshake between two engines with an injected clock: completion,
// mac1 and receiver checks, replayed and flooding initiations, cookies and
// mac2, the timestamp and the debug trace.
#include "service/wg/engine/engine.h"
#include "service/wg/engine/orvo-crypto.h"
#include "tests/service/wg/engine-pair.h"

#include <QTemporaryFile>
#include <QTest>

#include <sodium.h>
#include <unistd.h>

using OrvoTest::EnginePair;

namespace {

uint8_t* u8(QByteArray& b)
{
    return reinterpret_cast<uint8_t*>(b.data());
}

// Recomputes mac1 of a message sent to the holder of `receiverPub`.
void remac(QByteArray& msg, const OrvoWg::Key& receiverPub)
{
    QByteArray key(32, 0);
    const QByteArray input =
        QByteArray("mac1----") + QByteArray(reinterpret_cast<const char*>(receiverPub.data()), 32);
    OrvoCrypto::blake2s(u8(key), 32, reinterpret_cast<const uint8_t*>(input.constData()), 40);
    OrvoCrypto::blake2s(u8(msg) + msg.size() - 32, 16, u8(msg), msg.size() - 32, u8(key), 32);
}

// A cookie reply as the server (holder of serverPub) would send it, bound to `mac1`.
QByteArray cookieReply(const OrvoWg::Key& serverPub, const QByteArray& mac1, const QByteArray& cookie)
{
    QByteArray key(32, 0);
    const QByteArray input =
        QByteArray("cookie--") + QByteArray(reinterpret_cast<const char*>(serverPub.data()), 32);
    OrvoCrypto::blake2s(u8(key), 32, reinterpret_cast<const uint8_t*>(input.constData()), 40);
    QByteArray msg(64, 0);
    msg[0] = 3;
    OrvoCrypto::randomBytes(u8(msg) + 8, 24);
    unsigned long long len = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        u8(msg) + 32, &len, reinterpret_cast<const uint8_t*>(cookie.constData()), 16,
        reinterpret_cast<const uint8_t*>(mac1.constData()), 16, nullptr, u8(msg) + 8, u8(key));
    return msg;
}

QByteArray expectedMac2(const QByteArray& init, QByteArray cookie)
{
    QByteArray mac(16, 0);
    OrvoCrypto::blake2s(u8(mac), 16, reinterpret_cast<const uint8_t*>(init.constData()), 132, u8(cookie), 16);
    return mac;
}

} // namespace

class TestHandshake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void handshakeAndPing();
    void badResponses_data();
    void badResponses();
    void serverInitiationReplayAndFlood_data();
    void serverInitiationReplayAndFlood();
    void unknownStaticKeyDropped();
    void cookieArmsMac2();
    void cookieIgnored_data();
    void cookieIgnored();
    void tai64n();
    void debugTrace();
};

void TestHandshake::handshakeAndPing()
{
    EnginePair p;
    QVERIFY(p.configure());
    p.a.startHandshake();
    QVERIFY(p.a.isHandshaking());
    QCOMPARE(p.logA, QStringList{"initiation sent"});
    p.pump();
    QCOMPARE(p.da.completions, QList<bool>{true});
    QVERIFY(p.a.hasSession() && !p.a.isHandshaking());
    QVERIFY(!p.b.hasSession()); // the responder waits for the first transport message
    const uint64_t derived = p.now;
    p.now += 700; // the session times are those of the derivation, not of the first message
    const QByteArray ping = OrvoTest::ipv4Packet(64);
    p.a.sendPacket(reinterpret_cast<const uint8_t*>(ping.constData()), ping.size());
    p.pump();
    QCOMPARE(p.db.delivered, QList<QByteArray>{ping});
    QCOMPARE(p.db.completions, QList<bool>{false});
    QVERIFY(p.b.hasSession());
    const QByteArray pong = OrvoTest::ipv4Packet(64, 0x11);
    p.b.sendPacket(reinterpret_cast<const uint8_t*>(pong.constData()), pong.size());
    p.pump();
    QCOMPARE(p.da.delivered, QList<QByteArray>{pong});
    const OrvoWg::EngineStats sa = p.a.stats(), sb = p.b.stats();
    QCOMPARE(sa.handshakes, uint64_t(1));
    QCOMPARE(sb.handshakes, uint64_t(0));
    QCOMPARE(sa.txPackets, uint64_t(1));
    QCOMPARE(sa.txBytes, uint64_t(ping.size()));
    QCOMPARE(sa.rxBytes, uint64_t(pong.size()));
    QCOMPARE(sa.sessionStartMs, derived);
    QCOMPARE(sa.lastHandshakeMs, derived);
    QCOMPARE(sb.sessionStartMs, derived);
    QCOMPARE(sb.lastHandshakeMs, derived);
}

void TestHandshake::badResponses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("wrong mac1") << "mac1";
    QTest::newRow("other receiver index") << "index";
    QTest::newRow("forged empty field") << "empty";
    QTest::newRow("short") << "short";
}

void TestHandshake::badResponses()
{
    QFETCH(QString, fault);
    EnginePair p;
    QVERIFY(p.configure());
    p.a.startHandshake();
    EnginePair::deliver(p.b, p.da.outbox.takeFirst());
    const QByteArray good = p.db.outbox.takeFirst();
    QByteArray bad = good;
    if (fault == "mac1") bad[60] = char(bad[60] ^ 1);
    if (fault == "index") bad[8] = char(bad[8] ^ 1);
    if (fault == "empty") bad[44] = char(bad[44] ^ 1);
    if (fault == "short") bad.chop(1);
    if (fault != "mac1") remac(bad, p.pubA);
    EnginePair::deliver(p.a, bad);
    QVERIFY(p.a.isHandshaking());
    QVERIFY(!p.a.hasSession());
    EnginePair::deliver(p.a, good);
    QVERIFY(p.a.hasSession());
    // The same response again finds no initiation waiting (state 0).
    EnginePair::deliver(p.a, good);
    QCOMPARE(p.da.completions.size(), 1);
    QCOMPARE(p.a.stats().handshakes, uint64_t(1));
}

// The server initiates: a second copy (same timestamp) is a replay; a newer
// one is answered only 20 ms or more after the last accepted one.
void TestHandshake::serverInitiationReplayAndFlood_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("answers");
    QTest::newRow("same copy") << 0 << 1;
    QTest::newRow("10 ms later") << 10 << 1;
    QTest::newRow("20 ms later") << 20 << 2;
}

void TestHandshake::serverInitiationReplayAndFlood()
{
    QFETCH(int, gapMs);
    QFETCH(int, answers);
    EnginePair p;
    QVERIFY(p.configure());
    p.now = 1010; // both 10 ms and 20 ms later land in a later 2^24 ns timestamp step
    p.b.startHandshake();
    const QByteArray first = p.db.outbox.takeFirst();
    QByteArray second = first;
    if (gapMs) {
        p.now += gapMs;
        p.b.startHandshake();
        second = p.db.outbox.takeFirst();
        p.now -= gapMs;
    }
    EnginePair::deliver(p.a, first);
    p.now += gapMs;
    EnginePair::deliver(p.a, second);
    QCOMPARE(p.da.outbox.size(), answers);
    if (gapMs == 10) return; // the one answer names b's superseded index
    // The newest response completes the handshake once b hears from a.
    EnginePair::deliver(p.b, p.da.outbox.last());
    QVERIFY(p.b.hasSession());
    QVERIFY(!p.a.hasSession());
    const QByteArray ping = OrvoTest::ipv4Packet(8);
    p.b.sendPacket(reinterpret_cast<const uint8_t*>(ping.constData()), ping.size());
    p.pump();
    QCOMPARE(p.da.delivered, QList<QByteArray>{ping});
    QCOMPARE(p.da.completions, QList<bool>{false});
}

void TestHandshake::unknownStaticKeyDropped()
{
    EnginePair p, q; // q.a has another key but knows b's public key
    QVERIFY(p.configure());
    q.a.configure({q.keyA, p.pubB, p.psk, 0, {}});
    q.a.startHandshake();
    EnginePair::deliver(p.b, q.da.outbox.takeFirst());
    QVERIFY(p.db.outbox.isEmpty());
}

void TestHandshake::cookieArmsMac2()
{
    EnginePair p;
    QVERIFY(p.configure());
    p.a.startHandshake();
    const QByteArray first = p.da.outbox.takeFirst();
    QCOMPARE(first.mid(132), QByteArray(16, 0));
    const QByteArray cookie = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    EnginePair::deliver(p.a, cookieReply(p.pubB, first.mid(116, 16), cookie));
    QVERIFY(p.da.outbox.isEmpty()); // nothing is resent at once
    const uint64_t arrived = p.now;
    p.now += 5000;
    p.a.tick();
    const QByteArray retry = p.da.outbox.takeFirst();
    QCOMPARE(retry.mid(132).toHex(), expectedMac2(retry, cookie).toHex());
    p.now = arrived + 120000;
    p.a.startHandshake();
    const QByteArray late = p.da.outbox.takeFirst();
    QCOMPARE(late.mid(132).toHex(), expectedMac2(late, cookie).toHex());
    p.now = arrived + 120001;
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.takeFirst().mid(132), QByteArray(16, 0));
    // The server still accepts the mac2-carrying messages (it does not check mac2).
    EnginePair::deliver(p.b, late);
    QCOMPARE(p.db.outbox.size(), 1);
}

void TestHandshake::cookieIgnored_data()
{
    QTest::addColumn<bool>("sentBefore");
    QTest::newRow("before any handshake message") << false;
    QTest::newRow("bound to another mac1") << true;
}

void TestHandshake::cookieIgnored()
{
    QFETCH(bool, sentBefore);
    EnginePair p;
    QVERIFY(p.configure());
    if (sentBefore) {
        p.a.startHandshake();
        p.da.outbox.clear();
    }
    QByteArray otherMac1(16, 0);
    OrvoCrypto::randomBytes(u8(otherMac1), 16);
    EnginePair::deliver(p.a, cookieReply(p.pubB, otherMac1, QByteArray(16, 'c')));
    p.now += 5000;
    p.a.startHandshake();
    QCOMPARE(p.da.outbox.takeFirst().mid(132), QByteArray(16, 0));
}

void TestHandshake::tai64n()
{
    uint8_t out[12];
    OrvoWg::encodeTai64n(out, 1700000000ull * 10000000ull + 9999999ull);
    const QByteArray got(reinterpret_cast<char*>(out), 12);
    QCOMPARE(got.left(8).toHex(), QByteArray::number(4611686020127387914ull, 16).rightJustified(16, '0'));
    QCOMPARE(got.mid(8).toHex(), QByteArray("3b000000"));
}

void TestHandshake::debugTrace()
{
    EnginePair p;
    QVERIFY(p.configure());
    QTemporaryFile capture;
    QVERIFY(capture.open());
    fflush(stderr);
    const int saved = dup(2);
    dup2(capture.handle(), 2);
    qputenv("ORVO_WG_DEBUG", "1x");
    p.a.startHandshake();
    qunsetenv("ORVO_WG_DEBUG");
    p.a.startHandshake();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    capture.seek(0);
    const QList<QByteArray> lines = capture.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("WGDBG epub "));
    QCOMPARE(lines[1],
             "WGDBG serverpub " + QByteArray(reinterpret_cast<const char*>(p.pubB.data()), 32).toHex());
    const QByteArray epub = lines[0].mid(11);
    QCOMPARE(epub.size(), 64);
    QCOMPARE(epub, p.da.outbox[0].mid(8, 32).toHex());
}

QTEST_GUILESS_MAIN(TestHandshake)
#include "test-handshake.moc"
