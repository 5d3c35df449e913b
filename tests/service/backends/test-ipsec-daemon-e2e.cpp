// End to end (e2e): orvo-service --console starts the tunnel daemon through
// the service supervisor with "backend": "ipsec", and the daemon's backend
// dials the strongSwan responder of the peer namespace. Needs root, Debian's
// strongSwan and openssl; skips otherwise.
#include "platform/models/service-manager.h"
#include "platform/nft-session.h"
#include "service/backends/tunnel-config-file.h"
#include "service/net/kill-switch.h"
#include "tests/service/backends/console-service.h"
#include "tests/service/backends/ipsec-responder-lab.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTest>

#include <csignal>
#include <unistd.h>

using OrvoTest::ControlClient;
using OrvoTest::IpsecResponderLab;
using OrvoTest::NetLab;

class TestIpsecDaemonE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void daemonDialsAndHangsUp();
    void crashedDaemonLeavesNoServerRoute();

private:
    QTemporaryDir root;
    IpsecResponderLab responder;
    OrvoTest::ConsoleService service;
    QByteArray baseRoutes, baseTables;
};

void TestIpsecDaemonE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (::geteuid() != 0) QSKIP("only root runs services");
    if (!IpsecResponderLab::prepareHost(&why)) QSKIP(qPrintable(why));
    qputenv("ORVO_SCM_PROGRAM", QFile::encodeName(OrvoTest::programPath("orvo-scm")));
    QVERIFY2(responder.start(&why), qPrintable(why));
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
    QVERIFY2(service.start(&why), qPrintable(why));
}

void TestIpsecDaemonE2e::cleanupTestCase()
{
    service.stopWithSupervisor();
}

void TestIpsecDaemonE2e::daemonDialsAndHangsUp()
{
    ControlClient a;
    QVERIFY(a.connect());
    OrvoProto::InterfaceConfig p = responder.clientProfile();
    p.primaryDnsServer.clear(); // the responder runs no DNS server to probe
    a.activate(p, 9);
    const QJsonObject up = a.waitFor("connected", 60000);
    QVERIFY2(!up.isEmpty(), "no connected event");
    QCOMPARE(up.value("pubkey").toString(), QString(IpsecResponderLab::kUser));
    QCOMPARE(up.value("attempt").toInt(), 9);
    QVERIFY(responder.hasSession());
    QCOMPARE(IpsecResponderLab::charonsUsing(root.filePath("programdata/ipsec/run")), 1);
    // The main service's kill switch stands beside the daemon's; IKE and ESP pass both.
    const QString crashTable =
        OrvoPlatform::NftSession::tableName(KillSwitch::objectKey(KillSwitch::kCrashKeyBase));
    QVERIFY(NetLab::output({"nft", "list", "tables"}).contains(crashTable.toLatin1()));
    QVERIFY(NetLab::ping(IpsecResponderLab::kBehind));
    const QJsonObject s = a.status();
    QCOMPARE(s.value("backend").toString(), QStringLiteral("ipsec"));
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));

    a.send({{"type", "deactivate"}});
    QVERIFY(!a.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY(QTest::qWaitFor([&] { return !responder.hasSession(); }, 5000));
    QVERIFY(!QFile::exists(OrvoService::TunnelConfigFile::path()));
    QVERIFY(QTest::qWaitFor([&] { return NetLab::output({"ip", "route"}) == baseRoutes; }, 5000));
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QCOMPARE(QDir(root.filePath("programdata/ipsec/ca")).entryList(QDir::Files), QStringList());
    QCOMPARE(IpsecResponderLab::charonsUsing(root.filePath("programdata/ipsec/run")), 0);
}

// The daemon dies with its server host route in place; the restarted one takes
// that route over, so the next hang-up removes it, and the service sweeps it
// too: the server named as inet_addr allows it and no kill switch's permits
// naming it dotted.
void TestIpsecDaemonE2e::crashedDaemonLeavesNoServerRoute()
{
    ControlClient a;
    QVERIFY(a.connect());
    OrvoProto::InterfaceConfig p = responder.clientProfile();
    p.primaryDnsServer.clear();
    p.killSwitchEnabled = false;
    p.serverIpv4AddrIn =
        QStringLiteral("0x%1").arg(QHostAddress(NetLab::kPeer4).toIPv4Address(), 8, 16, QLatin1Char('0'));
    a.activate(p, 10);
    QVERIFY(!a.waitFor("connected", 60000).isEmpty());
    const QByteArray hostRoute = QByteArray(NetLab::kPeer4) + " dev lab0 proto 201";
    QVERIFY(NetLab::output({"ip", "route"}).contains(hostRoute));
    ::kill(pid_t(OrvoTest::tunnelDaemonPid()), SIGKILL);
    QVERIFY(!a.waitFor("disconnected", 5000).isEmpty());
    QVERIFY2(!a.waitFor("connected", 60000).isEmpty(), "not re-adopted");

    a.send({{"type", "deactivate"}});
    QVERIFY(!a.waitFor("disconnected", 30000).isEmpty());
    QVERIFY(OrvoTest::tunnelServiceGone(5000));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return NetLab::output({"ip", "route"}) == baseRoutes;
                 },
                 5000),
             NetLab::output({"ip", "route"}).constData());
}

QTEST_GUILESS_MAIN(TestIpsecDaemonE2e)
#include "test-ipsec-daemon-e2e.moc"
