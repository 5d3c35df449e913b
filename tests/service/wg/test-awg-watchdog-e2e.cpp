// End to end (e2e): needs root for private network namespaces and Debian's
// wireguard-go and wg as the server; skips otherwise. A server that dies
// mid-session is found by the in-tunnel probes and the tunnel is rolled back
// with the watchdog's own timings (about half a minute).
#include "service/wg/awg-backend.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

class TestAwgWatchdogE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deadServerIsRolledBack();

private:
    QTemporaryDir root;
    WgServerLab server;
};

void TestAwgWatchdogE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!WgServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
}

void TestAwgWatchdogE2e::deadServerIsRolledBack()
{
    QByteArray baseRoutes;
    NetLab::run({"ip", "route"}, &baseRoutes);
    QList<QString> events; // outlives the backend, whose destructor still emits
    AwgBackend b;
    connect(&b, &VpnBackend::connected, this, [&] { events << QStringLiteral("connected"); });
    connect(&b, &VpnBackend::backendFailure, this,
            [&](int code) { events << QStringLiteral("failure %1").arg(code); });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << QStringLiteral("disconnected"); });
    b.activate(server.clientProfile());
    QTRY_VERIFY_WITH_TIMEOUT(b.logs().contains("health watchdog: first probe answered — gateway "), 8000);
    QVERIFY(b.logs().contains(
        QStringLiteral("health watchdog armed: gateway %1").arg(WgServerLab::kServerTunnel)));
    QTRY_VERIFY(events.startsWith("connected")); // queued to this thread

    QElapsedTimer t;
    t.start();
    server.killServer();
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("disconnected"), 45000);
    QVERIFY2(t.elapsed() < 38000, qPrintable(QString::number(t.elapsed())));

    const QString log = b.logs();
    for (int i = 1; i <= 3; ++i) {
        const QString line =
            QStringLiteral(
                "health probe failed (%1/3): the tunnel gateway is silent (server unreachable or blocked)")
                .arg(i);
        QVERIFY2(log.contains(line), qPrintable(log));
    }
    QVERIFY(log.contains(
        "tunnel plane dead (3 unanswered probes) — rollback handed to the pump (anti-blackhole)"));
    QVERIFY(log.contains("plane dead: self-rollback (anti-blackhole)"));
    QCOMPARE(events.mid(events.lastIndexOf("connected") + 1),
             QList<QString>({"failure 701", "disconnected"}));
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));

    QByteArray routes, tables;
    NetLab::run({"ip", "route"}, &routes);
    QCOMPARE(routes, baseRoutes);
    NetLab::run({"nft", "list", "tables"}, &tables);
    QVERIFY2(tables.trimmed().isEmpty(), tables.constData());
}

QTEST_GUILESS_MAIN(TestAwgWatchdogE2e)
#include "test-awg-watchdog-e2e.moc"
