// End to end (e2e): a crashed tunnel daemon that cannot come back. The main
// service gives up 20 s after the re-adoption, releases its kill switch,
// keeps the blackhole routes until the next deactivation and removes the
// tunnel service and the dead daemon's server host route. Needs root, wireguard-go and wg; skips otherwise.
#include "service/backends/tunnel-config-file.h"
#include "tests/service/backends/console-service.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <unistd.h>

using OrvoTest::ControlClient;
using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

const QByteArray kBlackhole = "0.0.0.0/1 via 198.51.100.1 dev lab0";

} // namespace

class TestTunnelRecoveryE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void giveUpKeepsBlackholeAndRemovesService();
    void serviceKilledDuringRecoveryLeavesNoBlackhole();

private:
    // Connects `c`, brings a tunnel up as `attempt` and kills its daemon, whose
    // restarted self will find a configuration it cannot read; `clock` starts at the kill.
    void killUpDaemonForGood(ControlClient& c, int attempt, QElapsedTimer* clock);
    QTemporaryDir root;
    WgServerLab server;
    OrvoTest::ConsoleService service;
};

void TestTunnelRecoveryE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::ConsoleService::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    QVERIFY2(service.start(&why), qPrintable(why));
}

void TestTunnelRecoveryE2e::cleanupTestCase()
{
    service.stopWithSupervisor();
}

void TestTunnelRecoveryE2e::killUpDaemonForGood(ControlClient& c, int attempt, QElapsedTimer* clock)
{
    QVERIFY(c.connect());
    c.activate(server.clientProfile(), attempt);
    QVERIFY(!c.waitFor("connected", 15000).isEmpty());
    QFile config(OrvoService::TunnelConfigFile::path());
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("not a configuration");
    config.close();
    ::kill(pid_t(OrvoTest::tunnelDaemonPid()), SIGKILL);
    clock->start();
}

void TestTunnelRecoveryE2e::giveUpKeepsBlackholeAndRemovesService()
{
    const QByteArray baseRoutes = NetLab::output({"ip", "route"});
    const QByteArray baseTables = NetLab::output({"nft", "list", "tables"});
    ControlClient c;
    QElapsedTimer clock;
    killUpDaemonForGood(c, 7, &clock);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(c.waitFor("disconnected", 3000).value("attempt").toInt(), 7);
    QVERIFY(QTest::qWaitFor([] { return NetLab::output({"ip", "route"}).contains(kBlackhole); }, 2000));
    QVERIFY(NetLab::output({"nft", "list", "tables"}).size() > baseTables.size()); // the crash kill switch

    QCOMPARE(c.waitFor("disconnected", 30000).value("attempt").toInt(), 7);
    QVERIFY(clock.elapsed() >= 3500 + 20000 - 500);
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    const QByteArray routes = NetLab::output({"ip", "route"});
    QVERIFY(routes.contains(kBlackhole));
    // The dead daemon's server host route went with it.
    QVERIFY2(!routes.contains(QByteArray(NetLab::kPeer4) + " dev lab0 proto 201"), routes.constData());
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QCOMPARE(c.status().value("state").toString(), QStringLiteral("disconnected"));

    c.send({{"type", "deactivate"}});
    QVERIFY(!c.waitFor("disconnected", 5000).isEmpty());
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
}

// The main service dies while its blackhole routes stand in for a dead
// daemon; the next run's start-up removes them.
void TestTunnelRecoveryE2e::serviceKilledDuringRecoveryLeavesNoBlackhole()
{
    ControlClient c;
    QElapsedTimer clock;
    killUpDaemonForGood(c, 8, &clock);
    if (QTest::currentTestFailed()) return;
    QVERIFY(QTest::qWaitFor([] { return NetLab::output({"ip", "route"}).contains(kBlackhole); }, 5000));

    service.process.kill();
    QVERIFY(service.process.waitForFinished(5000));
    QVERIFY(NetLab::output({"ip", "route"}).contains(kBlackhole));
    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY2(QTest::qWaitFor(
                 [] {
                     return !NetLab::output({"ip", "route"}).contains("proto 201 metric 5");
                 },
                 5000),
             NetLab::output({"ip", "route"}).constData());
    QVERIFY(OrvoTest::tunnelServiceGone(10000));
}

QTEST_GUILESS_MAIN(TestTunnelRecoveryE2e)
#include "test-tunnel-recovery-e2e.moc"
