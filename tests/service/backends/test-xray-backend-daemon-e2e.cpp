// End to end (e2e): orvo-service --console starts the tunnel daemon through
// the service supervisor with "backend": "xray"; the daemon's XrayBackend
// reaches the v2ray server of the peer namespace. kill -9 of the daemon
// leaves none of its programs behind, and the restarted daemon is adopted
// again, with not one datagram out of the physical link in between. Needs
// root, v2ray and openssl; skips otherwise.
#include "platform/nft-session.h"
#include "service/backends/tunnel-config-file.h"
#include "service/net/kill-switch.h"
#include "tests/service/backends/console-service.h"
#include "tests/service/backends/xray-server-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <unistd.h>

using OrvoTest::ControlClient;
using OrvoTest::NetLab;
using OrvoTest::XrayServerLab;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main service's crash kill switch.
QByteArray crashTable()
{
    return OrvoPlatform::NftSession::tableName(KillSwitch::objectKey(KillSwitch::kCrashKeyBase)).toLatin1();
}

} // namespace

class TestXrayBackendDaemonE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void daemonCarriesTheTunnel();
    void crashLeavesNoOrphanAndIsReadopted();
    void deactivateLeavesNothing();

private:
    QTemporaryDir root;
    XrayServerLab server;
    OrvoTest::ConsoleService service;
    ControlClient a;
    QByteArray baseRoutes, baseTables;
};

void TestXrayBackendDaemonE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (::geteuid() != 0) QSKIP("only root runs services");
    if (!XrayServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QVERIFY2(server.start(&why), qPrintable(why)); // also names the test CA for the daemon's v2ray
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
    QVERIFY2(service.start(&why), qPrintable(why));
    QVERIFY(a.connect());
}

void TestXrayBackendDaemonE2e::cleanupTestCase()
{
    service.stopWithSupervisor();
}

void TestXrayBackendDaemonE2e::daemonCarriesTheTunnel()
{
    a.activate(server.profile("vless"), 5);
    const QJsonObject up = a.waitFor("connected", 30000);
    QVERIFY2(!up.isEmpty(), readAll(root.filePath("programdata/tunnel-daemon.log")).constData());
    QCOMPARE(up.value("attempt").toInt(), 5);
    QVERIFY(NetLab::output({"ip", "-o", "-4", "addr", "show", "dev", "ORVO"}).contains("inet 198.18.0.1/17"));
    QVERIFY(XrayServerLab::askWeb("daemon").startsWith("daemon from "));
    QCOMPARE(XrayServerLab::lookUp(), QString(XrayServerLab::kDnsAnswer));
    const QJsonObject s = a.status();
    QCOMPARE(s.value("backend").toString(), QStringLiteral("xray"));
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    // The main service holds its kill switch beside the daemon's, and the
    // tunnel works through both.
    QVERIFY(NetLab::output({"nft", "list", "tables"}).contains(crashTable()));
    QVERIFY(XrayServerLab::askWeb("both").startsWith("both from "));

    // The daemon's own children: the host (with v2ray under it) and tun2socks.
    const qint64 daemon = OrvoTest::tunnelDaemonPid();
    QVERIFY(daemon > 0);
    const QStringList programs = XrayServerLab::programsHere();
    QCOMPARE(programs.size(), 3);
    for (const QString& p : programs)
        if (!p.startsWith("v2ray ")) QCOMPARE(p.section(' ', 2, 2).toLongLong(), daemon);
}

void TestXrayBackendDaemonE2e::crashLeavesNoOrphanAndIsReadopted()
{
    const qint64 pid = OrvoTest::tunnelDaemonPid();
    QVERIFY(pid > 0);
    const QStringList before = XrayServerLab::programsHere();
    QCOMPARE(before.size(), 3);
    const quint64 strays = server.strays();
    // From before the kill until the restarted daemon is adopted, not one
    // datagram may leave: no gap between the daemon's kill switch and ours.
    auto probe = std::make_unique<OrvoTest::LeakProbe>();
    QVERIFY(QTest::qWaitFor([&] { return probe->sent > 100; }, 2000));
    QCOMPARE(server.strays(), strays);
    ::kill(pid_t(pid), SIGKILL);
    QCOMPARE(a.waitFor("disconnected", 5000).value("attempt").toInt(), 5);
    // Its programs end with it: nothing holds the SOCKS port or the adapter.
    QVERIFY(QTest::qWaitFor([&] { return !XrayServerLab::anyAlive(before); }, 3000));
    // Until the restarted daemon is adopted nothing leaves outside a tunnel:
    // the main service holds its crash kill switch.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return NetLab::output({"nft", "list", "tables"}).contains(crashTable());
        },
        3000));
    server.sendStrays();
    QCOMPARE(server.strays(), strays);

    const QJsonObject again = a.waitFor("connected", 40000);
    QVERIFY2(!again.isEmpty(), readAll(root.filePath("programdata/tunnel-daemon.log")).constData());
    QCOMPARE(again.value("attempt").toInt(), 5);
    const int sentBefore = probe->sent;
    QVERIFY(QTest::qWaitFor([&] { return probe->sent > sentBefore + 200; }, 2000));
    probe.reset();
    QCOMPARE(server.strays(), strays);
    QVERIFY(OrvoTest::tunnelDaemonPid() != pid);
    QVERIFY(!readAll(root.filePath("programdata/tunnel-daemon.log")).contains("already taken"));
    QCOMPARE(XrayServerLab::programsHere().size(), 3);
    QVERIFY(QTest::qWaitFor([] { return XrayServerLab::askWeb("back").startsWith("back from "); }, 5000));
}

void TestXrayBackendDaemonE2e::deactivateLeavesNothing()
{
    a.send({{"type", "deactivate"}});
    QVERIFY(!a.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    QVERIFY(QTest::qWaitFor([&] { return NetLab::output({"ip", "route"}) == baseRoutes; }, 5000));
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
    QVERIFY(QTest::qWaitFor([] { return XrayServerLab::programsHere().isEmpty(); }, 5000));
}

QTEST_GUILESS_MAIN(TestXrayBackendDaemonE2e)
#include "test-xray-backend-daemon-e2e.moc"
