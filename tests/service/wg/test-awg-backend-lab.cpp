// End to end (e2e): needs root for private network namespaces and Debian's
// wireguard-go and wg as the server; skips otherwise. The watchdog's and the
// activation's less common paths, with the watchdog's timings shortened.
#include "service/wg/awg-backend.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

AwgBackend::Setup shortened()
{
    AwgBackend::Setup s;
    AwgTimings& t = s.timings;
    t.watchdogNormalMs = 700;
    t.watchdogSilentGatewayMs = 1500;
    t.watchdogAfterFailureMs = 300;
    t.probeWindowMs = 1500;
    t.controlHandshakeAfterMs = 300;
    t.probePollMs = 20;
    return s;
}

// The keys after "state" come only while the tunnel is active.
bool isActive(AwgBackend& b)
{
    return b.status().contains("backend");
}

int entries(const char* folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestAwgBackendLab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rejectedConfigurationUndoesAtOnce();
    void quickConnectThenDisconnectEndsDisconnected();
    void watchdogPassiveWithoutGateway();
    void resolverThatNeverAnswersIsWatchedPathOnly();
    void silentGatewayFallsBackToControlHandshakes();
    void watchdogHoldsWhileLocalNetworkIsDown();
    void onlyListedSitesUseTheTunnel();
    void bracketedIpv6Server();
    void reactivationAfterRollBack();

private:
    QTemporaryDir root;
    WgServerLab server;
    QByteArray baseRoutes;
};

void TestAwgBackendLab::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!WgServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    baseRoutes = NetLab::output({"ip", "route"});
}

void TestAwgBackendLab::rejectedConfigurationUndoesAtOnce()
{
    QList<int> failures;
    AwgBackend b;
    connect(&b, &VpnBackend::backendFailure, this, [&](int code) { failures << code; });
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.H1 = QStringLiteral("1-5");
    p.H2 = QStringLiteral("5-9");
    const int threads = entries("/proc/self/task"), descriptors = entries("/proc/self/fd");
    b.activate(p);
    QCOMPARE(failures, QList<int>{701});
    QVERIFY(b.logs().contains("handshake failed: H1..H4 must not overlap"));
    // No pump or sender left running, no socket or adapter left open.
    QCOMPARE(entries("/proc/self/task"), threads);
    QCOMPARE(entries("/proc/self/fd"), descriptors);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("disconnected"));
    // Nothing late: no second failure from a leash is queued.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(failures, QList<int>{701});
}

void TestAwgBackendLab::quickConnectThenDisconnectEndsDisconnected()
{
    QStringList events;
    AwgBackend b;
    connect(&b, &VpnBackend::connected, this, [&] { events << "connected"; });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << "disconnected"; });
    b.activate(server.clientProfile());
    // Let the handshake complete on the pump while no events are delivered.
    QElapsedTimer t;
    t.start();
    while (!b.status().value("connected").toBool() && t.elapsed() < 5000)
        QThread::msleep(10);
    QVERIFY(b.status().value("connected").toBool());
    b.deactivate();
    // The pump is joined: whatever it queued is in the queue now.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(events, QStringList{"disconnected"});
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestAwgBackendLab::watchdogPassiveWithoutGateway()
{
    AwgBackend b(shortened());
    QSignalSpy up(&b, &VpnBackend::connected);
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.serverIpv4Gateway.clear();
    b.activate(p);
    QVERIFY(up.wait(5000));
    QTRY_VERIFY(b.logs().contains("health watchdog: no v4 tunnel address — passive"));
    QVERIFY(!b.logs().contains("health watchdog armed"));
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("connected"));
}

void TestAwgBackendLab::resolverThatNeverAnswersIsWatchedPathOnly()
{
    AwgBackend b(shortened());
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.primaryDnsServer = QStringLiteral("198.51.100.53");
    b.activate(p);
    QTRY_VERIFY_WITH_TIMEOUT(
        b.logs().contains("health watchdog: 198.51.100.53 does not answer in-tunnel probes — "
                          "watching the path only"),
        15000);
    const QString log = b.logs();
    QVERIFY(log.contains("health watchdog armed: gateway 198.51.100.1, resolver 198.51.100.53"));
    QVERIFY(log.contains("health watchdog: first probe answered — gateway "));
    QVERIFY(!log.contains("health probe failed"));
    QVERIFY(isActive(b));

    // The gateway as resolver is probed once, without a resolver part.
    b.deactivate();
    b.cleanLogs();
    p.primaryDnsServer = QStringLiteral(" 198.51.100.1 ");
    b.activate(p);
    QTRY_VERIFY(b.logs().contains("health watchdog armed: gateway 198.51.100.1"));
    QVERIFY(!b.logs().contains(", resolver"));
}

void TestAwgBackendLab::silentGatewayFallsBackToControlHandshakes()
{
    // The server drops the probes addressed to its tunnel address.
    const QString drop = QStringLiteral("add rule inet probes in iifname %1 icmp type echo-request drop")
                             .arg(server.interfaceName);
    QCOMPARE(server.lab.runInPeer({"nft", "add", "table", "inet", "probes"}), 0);
    QCOMPARE(server.lab.runInPeer(
                 {"nft", "add", "chain", "inet", "probes", "in", "{ type filter hook input priority 0 ; }"}),
             0);
    QCOMPARE(server.lab.runInPeer(QStringList{"nft"} + drop.split(' ')), 0);

    AwgBackend b(shortened());
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(server.clientProfile());
    QTRY_VERIFY_WITH_TIMEOUT(
        b.logs().contains("health watchdog: the gateway never answers in-tunnel probes — the "
                          "path is verified by a control handshake every 1 s"),
        15000);
    server.lab.runInPeer({"nft", "delete", "table", "inet", "probes"});
    const QString log = b.logs();
    QVERIFY(log.contains("health watchdog: no echo from the gateway — a control handshake answered in "));
    QVERIFY(!log.contains("health probe failed"));
    QCOMPARE(failures.count(), 0);
    // Every control handshake is an ordinary completed handshake.
    QTRY_VERIFY(up.count() >= 3);
    QVERIFY(isActive(b));
}

void TestAwgBackendLab::watchdogHoldsWhileLocalNetworkIsDown()
{
    AwgBackend b(shortened());
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(server.clientProfile());
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().contains("health watchdog: first probe answered"), 8000);

    // The probes go unanswered while the machine has no default route.
    const QString drop = QStringLiteral("add rule inet probes in iifname %1 icmp type echo-request drop")
                             .arg(server.interfaceName);
    QCOMPARE(server.lab.runInPeer({"nft", "add", "table", "inet", "probes"}), 0);
    QCOMPARE(server.lab.runInPeer(
                 {"nft", "add", "chain", "inet", "probes", "in", "{ type filter hook input priority 0 ; }"}),
             0);
    QCOMPARE(server.lab.runInPeer(QStringList{"nft"} + drop.split(' ')), 0);
    QCOMPARE(NetLab::run({"ip", "route", "del", "default"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        b.logs().contains("local network down — the watchdog holds the tunnel until it returns"), 15000);
    QVERIFY(b.logs().contains("health probe failed (3/3): the tunnel gateway is silent"));
    QVERIFY(isActive(b));
    QCOMPARE(failures.count(), 0);

    // Answers first: a cycle failing with the route already back would rightly find the plane dead.
    server.lab.runInPeer({"nft", "delete", "table", "inet", "probes"});
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().contains("local network back — the watchdog resumes"), 8000);
    QCOMPARE(NetLab::run({"ip", "route", "add", "default", "via", NetLab::kPeer4, "dev", NetLab::kLocalLink}),
             0);
    QVERIFY(isActive(b));
    QCOMPARE(failures.count(), 0);
    b.deactivate();
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestAwgBackendLab::onlyListedSitesUseTheTunnel()
{
    AwgBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.splitTunnelSitesMode = 2;
    p.splitTunnelSites = QStringList{"203.0.113.0/24"};
    b.activate(p);
    QVERIFY(up.wait(5000));
    const QByteArray routes = NetLab::output({"ip", "route"});
    QVERIFY2(routes.contains("203.0.113.0/24 dev ORVO"), routes.constData());
    QVERIFY(!routes.contains("0.0.0.0/1"));
    QVERIFY(b.logs().contains("site split mode 2: 1 prefixes, 1 v4 ips"));
    QCOMPARE(b.status().value("killSwitch").toBool(), true);
    b.deactivate();
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestAwgBackendLab::bracketedIpv6Server()
{
    AwgBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.serverIpv4AddrIn.clear();
    p.serverIpv6AddrIn = QStringLiteral("[%1]").arg(NetLab::kPeer6);
    b.activate(p);
    QVERIFY2(up.wait(5000), qPrintable(b.logs()));
    const QString log = b.logs();
    QVERIFY(log.contains(QStringLiteral("transport endpoint: v6 %1:51820").arg(NetLab::kPeer6)));
    QVERIFY(log.contains("socket protected: egress pinned to ifIndex "));
    QCOMPARE(b.status().value("server").toString(), p.serverIpv6AddrIn);
    QVERIFY(NetLab::run({"ping", "-n", "-q", "-c", "1", "-W", "2", WgServerLab::kServerTunnel}) == 0);
    b.deactivate();
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

void TestAwgBackendLab::reactivationAfterRollBack()
{
    QStringList events;
    AwgBackend::Setup setup;
    setup.timings.fastLeashSeconds = 2;
    setup.timings.fastRebindSeconds = {1};
    AwgBackend b(setup);
    connect(&b, &VpnBackend::connected, this, [&] { events << "connected"; });
    connect(&b, &VpnBackend::backendFailure, this, [&](int code) { events << QString::number(code); });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << "disconnected"; });
    OrvoProto::InterfaceConfig wrong = server.clientProfile();
    wrong.fastHandshake = 1;
    wrong.serverPublicKey = WgServerLab::publicKey(WgServerLab::generateKey());
    b.activate(wrong);
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().contains("no handshake within 2s — self-rollback"), 8000);
    // At once, while the pump may still be undoing the first tunnel.
    b.activate(server.clientProfile());
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected"), 5000);
    QVERIFY(NetLab::run({"ping", "-n", "-q", "-c", "1", "-W", "2", WgServerLab::kServerTunnel}) == 0);
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("connected"));
    QVERIFY(b.logs().contains("flow rebind: no handshake — udp source port "));
    b.deactivate();
    QCOMPARE(events.last(), QStringLiteral("disconnected"));
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

QTEST_GUILESS_MAIN(TestAwgBackendLab)
#include "test-awg-backend-lab.moc"
