// Transport data and timers between two engines with an injected clock:
// replay protection, keepalives, re-keying at 120 s, expiry at 180 s and the
// retry limit.
#include "service/wg/engine/crypto-workers.h"
#include "service/wg/engine/engine.h"
#include "tests/service/wg/engine-pair.h"

#include <QTest>
#include <QtEndian>

#include <atomic>
#include <thread>
#include <vector>

using OrvoTest::EnginePair;

namespace {

// An empty array goes in with length zero, which the engine sends as a keepalive.
void send(OrvoWg::Engine& e, const QByteArray& p)
{
    e.sendPacket(reinterpret_cast<const uint8_t*>(p.constData()), size_t(p.size()));
}

int initiations(const QList<QByteArray>& out)
{
    int n = 0;
    for (const QByteArray& d : out)
        n += d.size() == 148 && d[0] == 1;
    return n;
}

} // namespace

// QTest::addColumn and QFETCH need the type registered with Qt's meta-type system before
// batches_data uses it as a column.
Q_DECLARE_METATYPE(OrvoWg::ObfParams)

class TestTransport : public QObject
{
    Q_OBJECT
private slots:
    void replayedDatagramDropped();
    void forgedCounterDoesNotMoveWindow();
    void keepaliveCountsButDeliversNothing();
    void packetSizeLimit();
    void paddingCountsOnReceiveOnly();
    void persistentKeepalive();
    void rekeyAfter120Seconds();
    void responderExpiresAt180Seconds();
    void unansweredRekeyRunsOut();
    void givesUpAfterRetryLimit();
    void deliveryMayAnswer();
    void callsFromSeveralThreads();
    void batches_data();
    void batches();
    void whichBatchesGoToWorkers_data();
    void whichBatchesGoToWorkers();
};

void TestTransport::replayedDatagramDropped()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.db.delivered.clear();
    send(p.a, OrvoTest::ipv4Packet(10));
    const QByteArray d = p.da.outbox.takeFirst();
    // Counted from here because connecting may already have moved the counter; the repeat must add
    // neither a delivery nor a received packet.
    const uint64_t rx = p.b.stats().rxPackets;
    EnginePair::deliver(p.b, d);
    EnginePair::deliver(p.b, d);
    QCOMPARE(p.db.delivered.size(), 1);
    QCOMPARE(p.b.stats().rxPackets, rx + 1);
}

void TestTransport::forgedCounterDoesNotMoveWindow()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.db.delivered.clear();
    send(p.a, OrvoTest::ipv4Packet(10));
    QByteArray forged = p.da.outbox.takeFirst();
    // Byte 15 is the top byte of the little-endian counter at offset 8. If the window moved before
    // the tag was checked, the genuine packet sent next would lie far behind it and be dropped.
    forged[15] = char(0x7f); // counter far ahead: the tag no longer verifies
    EnginePair::deliver(p.b, forged);
    send(p.a, OrvoTest::ipv4Packet(11));
    EnginePair::deliver(p.b, p.da.outbox.takeFirst());
    QCOMPARE(p.db.delivered.size(), 1);
    // 20 header bytes plus 11 of payload: the second packet arrived, not the forged one, which
    // would be 30 bytes long.
    QCOMPARE(p.db.delivered[0].size(), 31);
}

void TestTransport::keepaliveCountsButDeliversNothing()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.db.delivered.clear();
    const OrvoWg::EngineStats before = p.b.stats();
    send(p.a, {});
    // A 16-byte header and a 16-byte tag around an empty plaintext. The receiver counts the
    // packet, but rxBytes stays put because there is no plaintext to add.
    QCOMPARE(p.da.outbox.first().size(), 32);
    p.pump();
    QVERIFY(p.db.delivered.isEmpty());
    QCOMPARE(p.b.stats().rxPackets, before.rxPackets + 1);
    QCOMPARE(p.b.stats().rxBytes, before.rxBytes);
}

void TestTransport::packetSizeLimit()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    send(p.a, QByteArray(65536, 'x'));
    QVERIFY(p.da.outbox.isEmpty());
    send(p.a, QByteArray(65535, 'x'));
    QCOMPARE(p.da.outbox.size(), 1);
    // The receiver takes ciphertexts up to 65535 bytes, tag included.
    p.db.delivered.clear();
    p.pump();
    QVERIFY(p.db.delivered.isEmpty());
    // 65519 + 16 bytes of tag = 65535, the largest ciphertext accepted. The 65535-byte packet
    // above passed the sender's own limit but became 65551 bytes once sealed, so the receiver
    // dropped it.
    send(p.a, QByteArray(65519, 'x'));
    p.pump();
    QCOMPARE(p.db.delivered.value(0).size(), 65519);
}

void TestTransport::paddingCountsOnReceiveOnly()
{
    OrvoWg::ObfParams obf;
    // Equal bounds make the padding exactly 10 bytes, so the totals are predictable: the 100-byte
    // packet counts as 100 when sent and 110 when received, and is delivered with its 10 zero
    // bytes still attached.
    obf.contentPadding = {10, 10};
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    const OrvoWg::EngineStats a0 = p.a.stats(), b0 = p.b.stats();
    send(p.a, OrvoTest::ipv4Packet(80));
    p.db.delivered.clear();
    p.pump();
    QCOMPARE(p.a.stats().txBytes, a0.txBytes + 100);
    QCOMPARE(p.b.stats().rxBytes, b0.rxBytes + 110);
    QCOMPARE(p.db.delivered.value(0), OrvoTest::ipv4Packet(80) + QByteArray(10, 0));
}

void TestTransport::persistentKeepalive()
{
    EnginePair p;
    QVERIFY(p.configure({}, 25));
    p.a.startHandshake();
    p.pump();
    p.a.tick(); // nothing was sent yet in this session: at once
    QCOMPARE(p.da.outbox.size(), 1);
    QCOMPARE(p.da.outbox.takeFirst().size(), 32);
    // The interval is 25 s: silent at 24999 ms, due at 25000 ms.
    p.now += 24999;
    p.a.tick();
    QVERIFY(p.da.outbox.isEmpty());
    p.now += 1;
    p.a.tick();
    QCOMPARE(p.da.outbox.size(), 1);
    // Data resets the interval.
    p.now += 20000;
    // The last keepalive is 44999 ms old at the final tick, but this packet only 24999 ms, so
    // nothing is due. Clearing the outbox removes the earlier keepalive and the packet itself.
    send(p.a, OrvoTest::ipv4Packet(1));
    p.da.outbox.clear();
    p.now += 24999;
    p.a.tick();
    QVERIFY(p.da.outbox.isEmpty());
}

void TestTransport::rekeyAfter120Seconds()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.da.outbox.clear();
    p.now += 119999;
    p.a.tick();
    QVERIFY(p.da.outbox.isEmpty());
    p.now += 1;
    p.a.tick();
    // A second tick at the same instant must not send another initiation while the first is
    // waiting for its answer.
    p.a.tick();
    QCOMPARE(initiations(p.da.outbox), 1);
    // Throws away the first initiation undelivered, so the peer stays silent and the retry after
    // 5000 ms is the one that gets answered.
    p.da.outbox.clear();
    p.now += 4999;
    p.a.tick();
    QVERIFY(p.da.outbox.isEmpty());
    p.now += 1;
    p.a.tick();
    QCOMPARE(initiations(p.da.outbox), 1);
    // The old session carries data until the response arrives, and after it too.
    QVERIFY(p.a.hasSession());
    p.pump();
    QCOMPARE(p.a.stats().handshakes, uint64_t(2));
    QCOMPARE(p.a.stats().sessionStartMs, p.now);
    p.db.delivered.clear();
    send(p.a, OrvoTest::ipv4Packet(5));
    p.pump();
    QCOMPARE(p.db.delivered.size(), 1);
    // b answered both handshakes, the first from connect and the re-key, so it reports itself as
    // responder twice.
    QCOMPARE(p.db.completions, QList<bool>({false, false}));
}

void TestTransport::responderExpiresAt180Seconds()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.now += 179999;
    p.b.tick();
    QVERIFY(p.db.outbox.isEmpty()); // never re-keyed by time
    p.now += 1;
    p.b.tick();
    QVERIFY(!p.b.hasSession());
    // Unlike the initiator at 120 s, the responder sends nothing until its session has expired;
    // then it drops the session and starts a handshake itself, which a answers during the pump.
    QCOMPARE(initiations(p.db.outbox), 1);
    QVERIFY(p.b.isHandshaking());
    p.pump();
    QVERIFY(p.b.hasSession());
}

void TestTransport::unansweredRekeyRunsOut()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.da.outbox.clear();
    p.now += 120000;
    // Ticks fall at 120, 125, ... 205 s of session age, each sending one initiation. The clock
    // then stands at 210 s, and the next tick finds the attempts used up, reports the failure once
    // and drops the session.
    for (int i = 0; i < 18; ++i) {
        p.a.tick();
        p.now += 5000;
    }
    QCOMPARE(initiations(p.da.outbox), 18);
    QVERIFY(p.a.hasSession()); // past 180 s: expiry waits for the retries
    p.db.delivered.clear();
    p.a.tick();
    QCOMPARE(p.da.failures, QStringList{"handshake attempts exhausted"});
    QVERIFY(!p.a.hasSession());
    QVERIFY(!p.a.isHandshaking());
}

void TestTransport::givesUpAfterRetryLimit()
{
    EnginePair p;
    QVERIFY(p.configure());
    p.a.startHandshake();
    // startHandshake sends the first initiation and the first 17 ticks the other 17. The 18th
    // tick, at 90 s, reports the failure; the remaining 22 must stay silent and not report it
    // again.
    for (int i = 0; i < 40; ++i) {
        p.now += 5000;
        p.a.tick();
    }
    QCOMPARE(initiations(p.da.outbox), 18);
    QCOMPARE(p.da.failures, QStringList{"handshake attempts exhausted"});
    QVERIFY(!p.a.isHandshaking());
    // The owner starts again.
    p.da.outbox.clear();
    // Giving up is not final: a new call starts a full set of attempts. The outbox was emptied
    // first so that the pump carries only the new initiation.
    p.a.startHandshake();
    p.pump();
    QVERIFY(p.a.hasSession());
}

// The owner may send from deliverPacket: it runs after the mutex is released.
void TestTransport::deliveryMayAnswer()
{
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    // b sends from inside its own receive call, so a mutex still held during delivery would block
    // here. The same pump then carries the answer back to a.
    p.db.onDeliver = [&](const QByteArray& d) { send(p.b, d); };
    p.da.delivered.clear();
    send(p.a, OrvoTest::ipv4Packet(30, 0x77));
    p.pump();
    QCOMPARE(p.da.delivered, QList<QByteArray>{OrvoTest::ipv4Packet(30, 0x77)});
}

// Pump, watchdog and main thread call in at once, as the backend does.
void TestTransport::callsFromSeveralThreads()
{
    EnginePair p;
    QVERIFY(p.configure({}, 1));
    QVERIFY(p.connect());
    p.da.outbox.clear();
    std::atomic<bool> stop{false};
    std::thread watchdog([&] {
        while (!stop)
            (void)p.a.stats(), (void)p.a.hasSession(), (void)p.a.isHandshaking();
    });
    const QByteArray packet = OrvoTest::ipv4Packet(100);
    std::thread pump([&] {
        for (int i = 0; i < 2000; ++i) {
            send(p.a, packet);
            p.a.tick();
        }
    });
    pump.join();
    // Set only after the pump thread has finished, so the queries overlap the whole run of sends.
    // Both threads are joined before the outbox is used again.
    stop = true;
    watchdog.join();
    // A lower bound, because keepalives may be counted too. The delivered total below can be
    // exact, since a keepalive delivers nothing.
    QVERIFY(p.a.stats().txPackets >= 2000);
    int delivered = 0;
    p.db.onDeliver = [&](const QByteArray&) { ++delivered; };
    p.pump();
    QCOMPARE(delivered, 2000);
}

// Zero threads keeps the work on the caller, so each wire format runs once without workers and
// once with three, against the same expectations.
void TestTransport::batches_data()
{
    QTest::addColumn<OrvoWg::ObfParams>("obf");
    QTest::addColumn<int>("threads");
    OrvoWg::ObfParams plain, framed;
    framed.S1 = 15, framed.S2 = 40, framed.S3 = 20, framed.S4 = 13;
    framed.H1 = {1000, 2000}, framed.H2 = {5, 5}, framed.H3 = {7, 9}, framed.H4 = {3000000000u, 4294967295u};
    framed.headerProtectionKey.fill(0x3c);
    framed.contentPadding = {0, 200};
    QTest::newRow("plain, on the caller") << plain << 0;
    QTest::newRow("plain, on three workers") << plain << 3;
    QTest::newRow("obfuscated, on the caller") << framed << 0;
    QTest::newRow("obfuscated, on three workers") << framed << 3;
}

// Batches sealed and opened together, on workers or not, deliver what one at
// a time would, in order: counters go out in order, a repeat or a damaged
// datagram among them is dropped, and something else in the middle (here a
// stray initiation-sized datagram) is taken in its place in the order.
void TestTransport::batches()
{
    QFETCH(OrvoWg::ObfParams, obf);
    QFETCH(int, threads);
    // Declared before the engines, so it is destroyed after them; both hold a pointer to it once
    // it is lent.
    OrvoWg::CryptoWorkers workers(threads);
    EnginePair p;
    QVERIFY(p.configure(obf));
    QVERIFY(p.connect());
    p.a.lendWorkers(&workers, 2);
    p.b.lendWorkers(&workers, 2);
    p.da.outbox.clear();
    p.db.delivered.clear();
    QList<QByteArray> sent;
    OrvoWg::Engine::SendBatch batch;
    for (int i = 0; i < 300; ++i) {
        // Payloads run from 1 to 1394 bytes and start over at i = 200, so neighbours differ in
        // length and fill byte and a swapped pair would show.
        sent << OrvoTest::ipv4Packet(1 + i * 7 % 1400, uint8_t(i));
        p.a.queuePacket(batch, reinterpret_cast<const uint8_t*>(sent.last().constData()),
                        size_t(sent.last().size()));
    }
    QCOMPARE(batch.size(), size_t(300));
    QVERIFY(p.da.outbox.isEmpty()); // nothing leaves before the seal
    p.a.sendQueued(batch);
    QCOMPARE(batch.size(), size_t(0));
    QList<QByteArray> wire = p.da.outbox;
    QCOMPARE(wire.size(), 300);
    if (obf.S4 == 0) {
        for (int i = 1; i < wire.size(); ++i)
            QVERIFY(qFromLittleEndian<quint64>(wire[i].constData() + 8) ==
                    qFromLittleEndian<quint64>(wire[i - 1].constData() + 8) + 1);
    }
    const QByteArray repeat = wire[10];
    QByteArray damaged = wire[20];
    damaged[damaged.size() - 1] = char(damaged.back() ^ 1);
    wire[20] = damaged;
    // Packet 20 was damaged before this insert, so the index still matches sent; afterwards it
    // sits at 21. The repeat directly follows its original, which must be the copy that is
    // accepted.
    wire.insert(11, repeat);
    wire.insert(150, QByteArray(148 + obf.S1, char(1)));
    std::vector<OrvoWg::Engine::Datagram> list;
    // The entries point into wire's byte arrays, so wire must stay unchanged until
    // receiveDatagrams returns.
    for (const QByteArray& d : wire)
        list.push_back({reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size())});
    const uint64_t rx = p.b.stats().rxPackets;
    p.b.receiveDatagrams(list.data(), list.size());
    QList<QByteArray> expected = sent;
    expected.removeAt(20);
    QCOMPARE(p.db.delivered.size(), expected.size());
    // Content padding may leave up to 200 extra bytes at the end, so only the original length is
    // compared.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(p.db.delivered[i].left(expected[i].size()), expected[i]);
    // Of 302 datagrams, the repeat, the damaged one and the stray initiation do not count: 300 - 1
    // = 299.
    QCOMPARE(p.b.stats().rxPackets, rx + 299);
}

void TestTransport::whichBatchesGoToWorkers_data()
{
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<int>("packets");
    QTest::addColumn<bool>("engaged");
    QTest::addColumn<unsigned long>("runs"); // handed to the threads: the seal's and the open's
    QTest::newRow("acknowledgements: too few bytes") << 60 << 250 << true << 0ul;
    // 46 * 1400 = 64400 stays under the threshold of 65800, and 47 packets meet it exactly.
    // Counting whole datagrams on the receiving side, 32 bytes larger each, would give 65872 and
    // wrongly engage the workers here.
    QTest::newRow("full packets just short of the bytes") << 1400 << 46 << true << 0ul;
    QTest::newRow("full packets at the bytes") << 1400 << 47 << true << 2ul;
    QTest::newRow("one large packet") << 65000 << 1 << true << 0ul;
    QTest::newRow("full packets, workers not engaged") << 1400 << 100 << false << 0ul;
}

// Workers take a batch of two packets or more that carries the lent threshold
// of bytes, while the owner has them engaged; everything else stays on the caller.
void TestTransport::whichBatchesGoToWorkers()
{
    QFETCH(int, packetSize);
    QFETCH(int, packets);
    QFETCH(bool, engaged);
    QFETCH(unsigned long, runs);
    OrvoWg::CryptoWorkers workers(2);
    EnginePair p;
    QVERIFY(p.configure());
    QVERIFY(p.connect());
    p.a.lendWorkers(&workers, 1400 * 47);
    p.b.lendWorkers(&workers, 1400 * 47);
    p.a.engageWorkers(engaged);
    p.b.engageWorkers(engaged);
    p.da.outbox.clear();
    p.db.delivered.clear();
    OrvoWg::Engine::SendBatch batch;
    // ipv4Packet takes the payload size and adds a 20-byte header; the check below makes sure the
    // byte totals in the rows hold.
    const QByteArray packet = OrvoTest::ipv4Packet(packetSize - 20);
    QCOMPARE(packet.size(), packetSize);
    for (int i = 0; i < packets; ++i)
        p.a.queuePacket(batch, reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()));
    p.a.sendQueued(batch);
    std::vector<OrvoWg::Engine::Datagram> list;
    for (const QByteArray& d : p.da.outbox)
        list.push_back({reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size())});
    p.b.receiveDatagrams(list.data(), list.size());
    QCOMPARE(p.db.delivered.size(), packets);
    // Both engines share these workers, so the count covers sealing and opening together. Delivery
    // must be complete whichever path was taken.
    QCOMPARE(workers.handedOut(), runs);
}

QTEST_GUILESS_MAIN(TestTransport)
#include "test-transport.moc"
