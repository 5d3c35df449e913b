// The debug switch that leaves the kill switch out holds for the main
// service's crash guard as it does for the daemon: neither the switch armed
// while up nor its crash form is engaged. Read once per process, so the
// switch has this program to itself.
#include "service/backends/crash-guard.h"
#include "service/backends/tunnel-service-backend.h"
#include "tests/service/backends/fake-tunnel-daemon.h"
#include "tests/support/test-environment.h"

#include <QSignalSpy>
#include <QTest>

class TestTunnelServiceNoKillSwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void crashGuardSkipsTheKillSwitch();

private:
    QTemporaryDir dir;
};

void TestTunnelServiceNoKillSwitch::initTestCase()
{
    OrvoTest::isolateFolders(dir);
    qputenv("ORVO_DEBUG_NO_KILLSWITCH", "1");
}

void TestTunnelServiceNoKillSwitch::crashGuardSkipsTheKillSwitch()
{
    auto s = std::make_unique<FakeTunnelService>();
    auto g = std::make_unique<RecordingCrashGuard>();
    FakeTunnelService* service = s.get();
    RecordingCrashGuard* guard = g.get();
    guard->stopDeletes = &service->stopDeletes;
    TunnelServiceBackend b(std::move(s), std::move(g), TunnelServiceBackend::Timings{50, 300, 200, 900});
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy down(&b, &VpnBackend::disconnected);

    OrvoProto::InterfaceConfig p;
    p.attempt = 2;
    p.privateKey = QStringLiteral("private-key");
    p.serverPublicKey = QStringLiteral("server-key");
    p.serverPort = 51820;
    p.deviceIpv4Address = QStringLiteral("10.8.0.2/32");
    p.serverIpv4AddrIn = QStringLiteral("192.0.2.1");
    p.serverIpv4Gateway = QStringLiteral("192.0.2.254");
    p.killSwitchEnabled = true;
    b.activate(p);
    QTRY_COMPARE(up.count(), 1);
    QVERIFY2(b.logs().contains("crash kill-switch: skipped (ORVO_DEBUG_NO_KILLSWITCH)"),
             qPrintable(b.logs()));
    QCOMPARE(guard->calls.filter(QStringLiteral("arm ")), QStringList());

    service->crash();
    QTRY_COMPARE(down.count(), 1);
    QCOMPARE(guard->calls.filter(QStringLiteral("engage ")), QStringList());
    QVERIFY(!guard->killSwitchEngaged);
    b.deactivate();
    QVERIFY(!guard->killSwitchEngaged);
}

QTEST_GUILESS_MAIN(TestTunnelServiceNoKillSwitch)
#include "test-tunnel-service-no-kill-switch.moc"
