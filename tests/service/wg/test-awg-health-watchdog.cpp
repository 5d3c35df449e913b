// The WireGuard backend's health watchdog against a fake tunnel that answers
// its probes as told: arming, the cycle verdicts, the once-only lines, the
// plane-dead hand-over, the hold while the local network is gone, dropped
// probes, sequence numbers, and which echo replies it consumes.
#include "service/wg/awg-health-watchdog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>

Q_DECLARE_METATYPE(AwgHealthWatchdog::Cycle)
Q_DECLARE_METATYPE(AwgHealthWatchdog::Memory)

namespace {

constexpr quint32 kOwn = 0xC6336402;      // 198.51.100.2
constexpr quint32 kGateway = 0xC6336401;  // 198.51.100.1
constexpr quint32 kResolver = 0xC6336435; // 198.51.100.53

AwgTimings quick(qint64 noNetworkLimitMs = 60000)
{
    AwgTimings t;
    t.watchdogNormalMs = 20;
    t.watchdogSilentGatewayMs = 1000;
    t.watchdogAfterFailureMs = 10;
    t.probeWindowMs = 150;
    t.controlHandshakeAfterMs = 30;
    t.probePollMs = 5;
    t.noNetworkLimitMs = noNetworkLimitMs;
    return t;
}

// A tunnel whose gateway, resolver and server answer as the test says.
class FakeTunnel : public AwgHealthWatchdog::Host
{
public:
    std::atomic<bool> active{true}, session{true}, network{true}, dropProbes{false};
    std::atomic<bool> gatewayAnswers{true}, resolverAnswers{false}, serverAnswers{false};
    std::atomic<int> cycles{0}, planeDeadCalls{0}, zeroSequences{0};
    std::atomic<quint64> handshakes{0};
    std::atomic<quint16> lastSequence{0};
    std::atomic<bool> wrapped{false}; // 65535 was followed by 1
    AwgHealthWatchdog* watchdog = nullptr;

    bool tunnelActive() const override { return active; }
    bool hasSession() const override { return session; }
    bool sendProbes(const QList<AwgHealthWatchdog::Probe>& probes) override
    {
        noteSequence(qFromBigEndian<quint16>(probes.first().data() + 26));
        QMutexLocker lock(&mutex);
        for (AwgHealthWatchdog::Probe p : probes) {
            sent << p;
            const quint32 to = qFromBigEndian<quint32>(p.data() + 16);
            if (!(to == kGateway ? gatewayAnswers : resolverAnswers).load()) continue;
            makeIcmpEchoReply(p.data(), p.size());
            watchdog->consumeEchoReply(p.data(), p.size());
        }
        ++cycles;
        return !dropProbes;
    }
    quint64 handshakeCount() const override { return handshakes; }
    void requestHandshake() override
    {
        if (serverAnswers) ++handshakes;
    }
    bool localNetworkUp() const override { return network; }
    bool planeDead() override
    {
        ++planeDeadCalls;
        return active.exchange(false);
    }
    void log(const QString& line) override
    {
        QMutexLocker lock(&mutex);
        lines << line;
    }

    QStringList logged()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    bool logged(const QString& line) { return logged().contains(line); }
    int loggedStarting(const QString& start)
    {
        const QStringList lines = logged();
        return int(
            std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); }));
    }
    QList<AwgHealthWatchdog::Probe> probes()
    {
        QMutexLocker lock(&mutex);
        return sent;
    }

private:
    void noteSequence(quint16 s)
    {
        if (s == 0) ++zeroSequences;
        if (lastSequence.load() == 65535 && s == 1) wrapped = true;
        lastSequence = s;
    }

    QMutex mutex;
    QStringList lines;
    QList<AwgHealthWatchdog::Probe> sent;
};

// A fake tunnel and its watchdog, armed for 198.51.100.2 with gateway .1.
struct Rig
{
    explicit Rig(const AwgTimings& timings = quick()) : watchdog(tunnel, timings)
    {
        tunnel.watchdog = &watchdog;
    }
    void arm(const QString& dns = QString()) { watchdog.arm("198.51.100.2/24", "198.51.100.1", dns); }
    FakeTunnel tunnel;
    AwgHealthWatchdog watchdog;
};

const QString kSilent = "the tunnel gateway is silent (server unreachable or blocked)";

} // namespace

class TestAwgHealthWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void cycleVerdict_data();
    void cycleVerdict();
    void arming_data();
    void arming();
    void deadGatewayEndsThePlane();
    void silentGatewayFallsBackToControlHandshakes();
    void noAnswerAtAllFails();
    void holdsWhileTheNetworkIsDown();
    void releasesAfterTheNoNetworkLimit();
    void droppedProbesCountForNothing();
    void resolverThatStopsAnswering();
    void resolverThatNeverAnswers();
    void sequencesSkipZero();
    void echoRepliesConsumed_data();
    void echoRepliesConsumed();
};

void TestAwgHealthWatchdog::cycleVerdict_data()
{
    using Cycle = AwgHealthWatchdog::Cycle;
    using Memory = AwgHealthWatchdog::Memory;
    QTest::addColumn<Cycle>("cycle");
    QTest::addColumn<Memory>("memory");
    QTest::addColumn<QString>("failure");
    Cycle gateway;
    gateway.gatewayAnswered = true;
    Cycle both = gateway;
    both.resolverAnswered = true;
    Cycle control;
    control.controlRequested = control.controlAnswered = true;
    Cycle resolverOnly;
    resolverOnly.resolverAnswered = true;
    const Memory fresh{false, false, false}, knownGateway{false, true, false};
    const Memory resolver{true, true, false}, knownResolver{true, true, true};
    QTest::newRow("gateway answers") << gateway << knownGateway << "";
    QTest::newRow("known gateway silent") << Cycle{} << knownGateway << kSilent;
    QTest::newRow("known gateway silent, server answers") << control << knownGateway << kSilent;
    QTest::newRow("unknown gateway, server answers") << control << fresh << "";
    QTest::newRow("unknown gateway, resolver answers") << resolverOnly << fresh << "";
    QTest::newRow("nothing answers") << Cycle{} << fresh
                                     << "the tunnel gateway is silent and a control handshake gets no answer";
    QTest::newRow("resolver never answered") << gateway << resolver << "";
    QTest::newRow("resolver stopped answering")
        << gateway << knownResolver << "the tunnel path is up but nothing behind the server answers";
    QTest::newRow("both answer") << both << knownResolver << "";
}

void TestAwgHealthWatchdog::cycleVerdict()
{
    QFETCH(AwgHealthWatchdog::Cycle, cycle);
    QFETCH(AwgHealthWatchdog::Memory, memory);
    QFETCH(QString, failure);
    QCOMPARE(AwgHealthWatchdog::cycleFailure(cycle, memory), failure);
}

void TestAwgHealthWatchdog::arming_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<quint32>>("probed");
    const QString passive = "health watchdog: no v4 tunnel address — passive";
    QTest::newRow("no gateway") << "198.51.100.2/24"
                                << ""
                                << "" << passive << QList<quint32>{};
    QTest::newRow("gateway 0.0.0.0") << "198.51.100.2/24"
                                     << "0.0.0.0"
                                     << "" << passive << QList<quint32>{};
    QTest::newRow("v6 address only") << "2001:db8::2/64"
                                     << "198.51.100.1"
                                     << "" << passive << QList<quint32>{};
    QTest::newRow("gateway") << "198.51.100.2/24"
                             << " 198.51.100.1 "
                             << ""
                             << "health watchdog armed: gateway 198.51.100.1" << QList<quint32>{kGateway};
    QTest::newRow("resolver is the gateway")
        << "198.51.100.2/24"
        << "198.51.100.1"
        << " 198.51.100.1 "
        << "health watchdog armed: gateway 198.51.100.1" << QList<quint32>{kGateway};
    QTest::newRow("resolver") << "198.51.100.2"
                              << "198.51.100.1"
                              << " 198.51.100.53"
                              << "health watchdog armed: gateway 198.51.100.1, resolver 198.51.100.53"
                              << QList<quint32>{kGateway, kResolver};
}

void TestAwgHealthWatchdog::arming()
{
    QFETCH(QString, address);
    QFETCH(QString, gateway);
    QFETCH(QString, dns);
    QFETCH(QString, line);
    QFETCH(QList<quint32>, probed);
    Rig rig;
    rig.watchdog.arm(address, gateway, dns);
    rig.watchdog.arm(address, gateway, dns); // armed once until stopped
    if (probed.isEmpty()) {
        rig.watchdog.stop();
        QCOMPARE(rig.tunnel.logged(), (QStringList{line, line}));
        QCOMPARE(rig.tunnel.cycles.load(), 0);
        return;
    }
    QTRY_VERIFY(rig.tunnel.cycles.load() > 0);
    rig.watchdog.stop();
    QCOMPARE(rig.tunnel.logged().first(), line);
    QCOMPARE(rig.tunnel.logged().count(line), 1);
    const auto probes = rig.tunnel.probes();
    for (int i = 0; i < probed.size(); ++i) {
        QCOMPARE(qFromBigEndian<quint32>(probes.at(i).data() + 12), kOwn);
        QCOMPARE(qFromBigEndian<quint32>(probes.at(i).data() + 16), probed.at(i));
        QCOMPARE(qFromBigEndian<quint16>(probes.at(i).data() + 26), quint16(1));
    }
    QVERIFY(qFromBigEndian<quint16>(probes.first().data() + 24) != 0);
}

void TestAwgHealthWatchdog::deadGatewayEndsThePlane()
{
    Rig rig;
    rig.arm();
    QTRY_COMPARE(rig.tunnel.loggedStarting("health watchdog: first probe answered — gateway "), 1);
    rig.tunnel.gatewayAnswers = false;
    QTRY_COMPARE(rig.tunnel.planeDeadCalls.load(), 1);
    rig.watchdog.stop();
    const QStringList lines = rig.tunnel.logged();
    QCOMPARE(lines.filter("health probe failed").size(), 3);
    const qsizetype first = lines.indexOf("health probe failed (1/3): " + kSilent);
    QVERIFY(first > 0);
    QCOMPARE(lines.mid(first),
             (QStringList{"health probe failed (1/3): " + kSilent, "health probe failed (2/3): " + kSilent,
                          "health probe failed (3/3): " + kSilent}));
}

void TestAwgHealthWatchdog::silentGatewayFallsBackToControlHandshakes()
{
    Rig rig;
    rig.tunnel.gatewayAnswers = false;
    rig.tunnel.serverAnswers = true;
    rig.arm();
    QTRY_VERIFY(rig.tunnel.logged("health watchdog: the gateway never answers in-tunnel probes — the path "
                                  "is verified by a control handshake every 1 s"));
    rig.watchdog.stop();
    QCOMPARE(rig.tunnel.loggedStarting(
                 "health watchdog: no echo from the gateway — a control handshake answered in "),
             1);
    QVERIFY(rig.tunnel.logged().filter("health probe failed").isEmpty());
    QVERIFY(rig.tunnel.handshakes.load() >= 3);
    QCOMPARE(rig.tunnel.planeDeadCalls.load(), 0);
}

void TestAwgHealthWatchdog::noAnswerAtAllFails()
{
    Rig rig;
    rig.tunnel.gatewayAnswers = false;
    rig.arm();
    QTRY_COMPARE(rig.tunnel.planeDeadCalls.load(), 1);
    rig.watchdog.stop();
    QVERIFY(rig.tunnel.logged(
        "health probe failed (3/3): the tunnel gateway is silent and a control handshake gets no answer"));
}

void TestAwgHealthWatchdog::holdsWhileTheNetworkIsDown()
{
    Rig rig;
    rig.arm();
    QTRY_COMPARE(rig.tunnel.loggedStarting("health watchdog: first probe answered"), 1);
    rig.tunnel.network = false;
    rig.tunnel.gatewayAnswers = false;
    QTRY_VERIFY(rig.tunnel.logged("local network down — the watchdog holds the tunnel until it returns"));
    const int cyclesAtHold = rig.tunnel.cycles.load();
    QTRY_VERIFY(rig.tunnel.cycles.load() > cyclesAtHold + 3); // still probing, still holding
    QCOMPARE(rig.tunnel.planeDeadCalls.load(), 0);
    // A good cycle ends the hold. (With the network back first, a cycle that
    // failed just before would rightly find the plane dead.)
    rig.tunnel.gatewayAnswers = true;
    QTRY_VERIFY(rig.tunnel.logged("local network back — the watchdog resumes"));
    rig.watchdog.stop();
    QCOMPARE(rig.tunnel.planeDeadCalls.load(), 0);
    QCOMPARE(rig.tunnel.logged().filter("health probe failed").size(), 3);
}

void TestAwgHealthWatchdog::releasesAfterTheNoNetworkLimit()
{
    Rig rig(quick(200));
    rig.arm();
    QTRY_COMPARE(rig.tunnel.loggedStarting("health watchdog: first probe answered"), 1);
    rig.tunnel.network = false;
    rig.tunnel.gatewayAnswers = false;
    QTRY_COMPARE(rig.tunnel.planeDeadCalls.load(), 1);
    rig.watchdog.stop();
    const QStringList lines = rig.tunnel.logged();
    const qsizetype hold =
        lines.indexOf("local network down — the watchdog holds the tunnel until it returns");
    QVERIFY(hold > 0);
    QCOMPARE(lines.last(), QStringLiteral("no local network for 0 minutes — releasing the tunnel"));
}

void TestAwgHealthWatchdog::droppedProbesCountForNothing()
{
    Rig rig;
    rig.tunnel.dropProbes = true;
    rig.tunnel.gatewayAnswers = false;
    rig.arm();
    QTRY_VERIFY_WITH_TIMEOUT(rig.tunnel.cycles.load() >= 5, 10000);
    rig.watchdog.stop();
    QVERIFY(rig.tunnel.logged().filter("health probe failed").isEmpty());
    QCOMPARE(rig.tunnel.planeDeadCalls.load(), 0);
}

void TestAwgHealthWatchdog::resolverThatStopsAnswering()
{
    Rig rig;
    rig.tunnel.resolverAnswers = true;
    rig.arm("198.51.100.53");
    QTRY_COMPARE(rig.tunnel.loggedStarting("health watchdog: first probe answered — gateway "), 1);
    QVERIFY(rig.tunnel.logged().filter(QRegularExpression(", resolver \\d+ ms$")).size() == 1);
    rig.tunnel.resolverAnswers = false;
    QTRY_VERIFY(rig.tunnel.logged(
        "health probe failed (1/3): the tunnel path is up but nothing behind the server answers"));
    rig.watchdog.stop();
}

void TestAwgHealthWatchdog::resolverThatNeverAnswers()
{
    Rig rig;
    rig.arm("198.51.100.53");
    QTRY_VERIFY(rig.tunnel.logged(
        "health watchdog: 198.51.100.53 does not answer in-tunnel probes — watching the path only"));
    rig.watchdog.stop();
    QVERIFY(rig.tunnel.logged().filter("health probe failed").isEmpty());
    QCOMPARE(rig.tunnel.loggedStarting("health watchdog: first probe answered — gateway "), 1);
}

void TestAwgHealthWatchdog::sequencesSkipZero()
{
    AwgTimings t = quick();
    t.watchdogNormalMs = 0;
    Rig rig(t);
    rig.arm();
    QTRY_VERIFY_WITH_TIMEOUT(rig.tunnel.wrapped.load(), 60000);
    QTRY_VERIFY(rig.tunnel.lastSequence.load() >= 2);
    rig.watchdog.stop();
    QCOMPARE(rig.tunnel.zeroSequences.load(), 0);
}

void TestAwgHealthWatchdog::echoRepliesConsumed_data()
{
    QTest::addColumn<quint32>("source");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ownIdentifier");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("from the gateway") << kGateway << 0x45 << 0 << true << 36 << true;
    QTest::newRow("from the resolver") << kResolver << 0x45 << 0 << true << 36 << true;
    // Ours, though from neither target: still never meant for the adapter.
    QTest::newRow("from elsewhere") << 0x08080808u << 0x45 << 0 << true << 36 << true;
    QTest::newRow("shortest") << kGateway << 0x45 << 0 << true << 28 << true;
    QTest::newRow("too short") << kGateway << 0x45 << 0 << true << 27 << false;
    QTest::newRow("other identifier") << kGateway << 0x45 << 0 << false << 36 << false;
    QTest::newRow("echo request") << kGateway << 0x45 << 8 << true << 36 << false;
    // With options the ICMP fields are elsewhere: not read as a probe answer.
    QTest::newRow("header with options") << kGateway << 0x46 << 0 << true << 36 << false;
}

void TestAwgHealthWatchdog::echoRepliesConsumed()
{
    QFETCH(quint32, source);
    QFETCH(int, firstByte);
    QFETCH(int, type);
    QFETCH(bool, ownIdentifier);
    QFETCH(int, length);
    QFETCH(bool, consumed);
    Rig rig;
    rig.tunnel.gatewayAnswers = false;
    rig.arm("198.51.100.53");
    QTRY_VERIFY(rig.tunnel.cycles.load() > 0);
    const quint16 id = qFromBigEndian<quint16>(rig.tunnel.probes().first().data() + 24);
    auto reply = buildIcmpEchoProbe(source, kOwn, ownIdentifier ? id : quint16(id + 1), 7);
    reply[0] = uint8_t(firstByte);
    reply[9] = 1;
    reply[20] = uint8_t(type);
    QCOMPARE(rig.watchdog.consumeEchoReply(reply.data(), size_t(length)), consumed);
    // A stopped watchdog expects nothing.
    rig.watchdog.stop();
    QVERIFY(!rig.watchdog.consumeEchoReply(reply.data(), size_t(length)));
}

QTEST_GUILESS_MAIN(TestAwgHealthWatchdog)
#include "test-awg-health-watchdog.moc"
