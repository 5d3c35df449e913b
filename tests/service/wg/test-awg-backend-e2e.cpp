// End to end (e2e): needs root for private network namespaces and Debian's
// wireguard-go and wg as the server; skips otherwise. Our backend carries real
// traffic to a real WireGuard peer under its routes and kill switch.
#include "platform/udp-socket.h"
#include "service/wg/awg-backend.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/leak-counters.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using OrvoTest::LeakCounters;
using OrvoTest::NetLab;
using OrvoTest::WgServerLab;

namespace {

int lines(const QString& text, const QString& needle)
{
    return int(text.split('\n').filter(needle).size());
}

bool waitForListener(const WgServerLab& server, int port)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QByteArray out;
        server.lab.runInPeer({"ss", "-Hltn", QStringLiteral("sport = :%1").arg(port)}, &out);
        if (!out.trimmed().isEmpty()) return true;
        QTest::qWait(20);
    }
    return false;
}

// One TCP transfer through the tunnel with socat, `from` to `to`: uploading
// when the peer listens and writes, downloading when it listens and reads.
bool transfer(const WgServerLab& server, int port, bool upload, const QString& from, const QString& to,
              QString* why)
{
    const QString listen =
        QStringLiteral("TCP-LISTEN:%1,bind=%2,reuseaddr").arg(port).arg(WgServerLab::kServerTunnel);
    const QString connect = QStringLiteral("TCP:%1:%2").arg(WgServerLab::kServerTunnel).arg(port);
    std::unique_ptr<QProcess> peer(server.lab.startInPeer(
        {"socat", "-u", upload ? listen : "OPEN:" + from, upload ? "CREATE:" + to : listen}));
    if (!waitForListener(server, port)) {
        *why = QStringLiteral("socat did not listen in the peer");
        return false;
    }
    const int rc = NetLab::run({"timeout", "30", "socat", "-u", upload ? "OPEN:" + from : connect,
                                upload ? connect : "CREATE:" + to});
    const bool peerDone = peer->waitForFinished(30000) && peer->exitCode() == 0;
    if (rc != 0 || !peerDone) *why = QStringLiteral("socat failed (%1)").arg(rc);
    return rc == 0 && peerDone;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAwgBackendE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tunnelCarriesTraffic_data();
    void tunnelCarriesTraffic();
    void wrongServerKeyRollsBack();

private:
    void expectCleanTable();

    QTemporaryDir root;
    WgServerLab server;
    QByteArray baseRoutes;
    QByteArray baseTables;
};

void TestAwgBackendE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!WgServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(server.start(&why), qPrintable(why));
    QVERIFY2(LeakCounters::install(server.lab, "51820", "tunnel", &why), qPrintable(why));
    baseRoutes = NetLab::output({"ip", "route"});
    baseTables = NetLab::output({"nft", "list", "tables"});
}

void TestAwgBackendE2e::expectCleanTable()
{
    QCOMPARE(NetLab::output({"ip", "route"}), baseRoutes);
    QCOMPARE(NetLab::output({"nft", "list", "tables"}), baseTables);
    QVERIFY(!NetLab::output({"ip", "-o", "link"}).contains("ORVO"));
}

// The batched path with the kernel's UDP offloads, and the same with them refused.
void TestAwgBackendE2e::tunnelCarriesTraffic_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("offloads") << false;
    QTest::newRow("offloads refused") << true;
}

void TestAwgBackendE2e::tunnelCarriesTraffic()
{
    QFETCH(bool, refused);
    AwgBackend::Setup setup;
    setup.socket = [refused](quint16 family, OrvoPlatform::Result* error) {
        auto s = OrvoPlatform::UdpSocket::create(family, error);
        if (s && refused) s->refuseOffloads();
        return s;
    };
    setup.adapter = [refused] {
        auto a = std::make_unique<WintunAdapter>();
        if (refused) a->refuseOffloads();
        return a;
    };
    AwgBackend b(setup);
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(server.clientProfile());
    QVERIFY2(up.count() > 0 || up.wait(5000), qPrintable(b.logs()));
    QCOMPARE(up.first().first().toString(), server.serverPublicKey);
    QCOMPARE(failures.count(), 0);
    // The responder notes the handshake once the first transport packet arrives,
    // which may come a moment after "connected".
    QTRY_VERIFY_WITH_TIMEOUT(server.show("latest-handshakes").trimmed().split('\t').value(1).toLongLong() > 0,
                             5000);

    // Ping the server's tunnel address through "ORVO".
    QVERIFY(NetLab::output({"ip", "route", "get", WgServerLab::kServerTunnel}).contains("dev ORVO"));
    QVERIFY2(NetLab::ping(WgServerLab::kServerTunnel), qPrintable(b.logs()));
    const QByteArray routes = NetLab::output({"ip", "route"});
    QVERIFY2(routes.contains("0.0.0.0/1 dev ORVO"), routes.constData());
    QVERIFY(routes.contains("128.0.0.0/1 dev ORVO"));
    QVERIFY(routes.contains(QByteArray(NetLab::kPeer4) + " "));
    QVERIFY(NetLab::output({"nft", "list", "tables"}).size() > baseTables.size());

    const QJsonObject s = b.status();
    QCOMPARE(s.value("connected").toBool(), true);
    QCOMPARE(s.value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(s.value("backend").toString(), QStringLiteral("awg"));
    QCOMPARE(s.value("server").toString(), QString(NetLab::kPeer4));
    QCOMPARE(s.value("pubkey").toString(), server.serverPublicKey);
    QVERIFY(s.value("protectedInterface").toString().startsWith("ifIndex "));
    QCOMPARE(s.value("killSwitch").toBool(), true);
    QVERIFY(s.value("rxBytes").toInteger() > 0);
    QVERIFY(s.value("txBytes").toInteger() > 0);
    QVERIFY(s.value("rxPackets").toInteger() > 0);
    QVERIFY(s.value("txPackets").toInteger() > 0);
    QVERIFY(b.logs().contains("socket protected: egress pinned to ifIndex "));
    QVERIFY2(b.logs().contains(refused ? "coalesced receives off" : "coalesced receives on"),
             qPrintable(b.logs()));
    QVERIFY2(b.logs().contains(refused ? "tun offloads off" : "tun offloads on"), qPrintable(b.logs()));

    // Bulk TCP both ways, byte for byte: with offloads the kernel hands over
    // super-segments to split, and received segments go up joined.
    QTemporaryDir files;
    QFile source(files.filePath("source"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QRandomGenerator random(7);
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < 6; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        source.write(block);
    }
    source.close();
    QString why;
    QVERIFY2(transfer(server, 5301, true, source.fileName(), files.filePath("up"), &why),
             qPrintable(why + "\n" + b.logs()));
    QVERIFY(contents(files.filePath("up")) == contents(source.fileName()));
    QVERIFY2(transfer(server, 5302, false, source.fileName(), files.filePath("down"), &why),
             qPrintable(why + "\n" + b.logs()));
    QVERIFY(contents(files.filePath("down")) == contents(source.fileName()));

    // Full-size packets back to back both ways: batches, and with offloads, segmented sends.
    QVERIFY2(NetLab::run({"ping", "-q", "-f", "-c", "200", "-s", "1300", "-w", "30",
                          WgServerLab::kServerTunnel}) == 0,
             qPrintable(b.logs()));

    // With the kill switch on nothing but the tunnel's datagrams leaves.
    const auto before = LeakCounters::read(server.lab);
    LeakCounters::sendOutsideTheTunnel();
    QVERIFY(NetLab::ping(WgServerLab::kServerTunnel));
    const auto during = LeakCounters::read(server.lab);
    for (const char* kind : {"udp", "other", "v6"})
        QVERIFY2(during.value(kind) == before.value(kind), kind);
    QVERIFY(during.value("tunnel") > before.value("tunnel"));

    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.deactivate();
    QCOMPARE(down.count(), 1);
    expectCleanTable();
    const QString faults = OrvoTest::logModeFaults({root.filePath("programdata/tunnel-daemon.log")}, {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Traffic leaves through the physical interface again.
    QVERIFY(NetLab::ping(NetLab::kPeer4));
    LeakCounters::sendOutsideTheTunnel();
    const auto after = LeakCounters::read(server.lab);
    for (const char* kind : {"udp", "other", "v6"})
        QVERIFY2(after.value(kind) > during.value(kind), kind);
}

void TestAwgBackendE2e::wrongServerKeyRollsBack()
{
    QList<QString> events; // outlives the backend, whose destructor still emits
    AwgBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    connect(&b, &VpnBackend::backendFailure, this,
            [&](int code) { events << QStringLiteral("failure %1").arg(code); });
    connect(&b, &VpnBackend::disconnected, this, [&] { events << QStringLiteral("disconnected"); });
    OrvoProto::InterfaceConfig p = server.clientProfile();
    p.serverPublicKey = WgServerLab::publicKey(WgServerLab::generateKey());
    QElapsedTimer t;
    t.start();
    b.activate(p);
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("disconnected"), 20000);
    QVERIFY(t.elapsed() >= 15000);
    QCOMPARE(events, QList<QString>({"failure 701", "disconnected"}));
    QCOMPARE(up.count(), 0);

    const QString log = b.logs();
    QVERIFY2(log.contains("no handshake within 15s — self-rollback"), qPrintable(log));
    // Each rebind brings a new source port and a new initiation.
    static const QRegularExpression re(R"(flow rebind: no handshake — udp source port (\d+) -> (\d+))");
    QStringList ports;
    for (auto it = re.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        if (ports.isEmpty()) ports << m.captured(1);
        QCOMPARE(m.captured(1), ports.last());
        ports << m.captured(2);
    }
    QCOMPARE(ports.size(), 4);
    QCOMPARE(QSet<QString>(ports.begin(), ports.end()).size(), 4);
    QVERIFY(lines(log, "wg: initiation sent") >= 4);
    expectCleanTable();
}

QTEST_GUILESS_MAIN(TestAwgBackendE2e)
#include "test-awg-backend-e2e.moc"
