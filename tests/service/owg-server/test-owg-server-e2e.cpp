// End to end (e2e): needs root for private network namespaces, wireguard-go,
// wg and socat; skips otherwise. orvo-owg-server runs in the lab's peer
// namespace; our client backend and stock wireguard-go clients reach it.
#include "service/wg/awg-backend.h"
#include "tests/service/owg-server/owg-server-lab.h"
#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <unistd.h>

using OrvoTest::NetLab;
using OrvoTest::OwgServerLab;
using OrvoTest::WgServerLab;

namespace {

const char kOwgKeys[] =
    "Jc = 4\nJmin = 40\nJmax = 200\nS1 = 33\nS2 = 57\nS3 = 11\nS4 = 7\nH1 = 123456-123500\n"
    "H2 = 2000000000\nH3 = 3000000000-3000000100\nH4 = 4000000000-4100000000\n"
    "I1 = <b 0xf00d><r 16>\n";

// Bytes that arrived at a TCP listener in the server namespace (socat) after
// `bytes` were sent to it through the tunnel, from `bind` when given.
qint64 tcpTransfer(const NetLab& lab, qint64 bytes, const QString& bind = {})
{
    const QString port = QString::number(5201 + ::getpid() % 1000);
    std::unique_ptr<QProcess> sink(lab.startInPeer(
        {"socat", "-u",
         QStringLiteral("TCP-LISTEN:%1,bind=%2,reuseaddr").arg(port, OwgServerLab::kServerTunnel),
         "SYSTEM:wc -c"}));
    QString target = QStringLiteral("TCP:%1:%2").arg(OwgServerLab::kServerTunnel, port);
    if (!bind.isEmpty()) target += ",bind=" + bind;
    const QString send = QStringLiteral("head -c %1 /dev/zero | socat -u - %2").arg(bytes).arg(target);
    // The listener may need a moment to bind.
    for (int attempt = 0; attempt < 50 && NetLab::run({"sh", "-c", send}) != 0; ++attempt)
        QTest::qWait(100);
    sink->waitForFinished(20000);
    return sink->readAll().trimmed().toLongLong();
}

bool waitForListener(const NetLab& lab, int port)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QByteArray out;
        lab.runInPeer({"ss", "-Hltn", QStringLiteral("sport = :%1").arg(port)}, &out);
        if (!out.trimmed().isEmpty()) return true;
        QTest::qWait(20);
    }
    return false;
}

// One TCP transfer through the tunnel with socat, `from` to `to`: uploading
// when the server side listens and writes, downloading when it listens and reads.
bool copyFile(const NetLab& lab, int port, bool upload, const QString& from, const QString& to)
{
    const QString listen =
        QStringLiteral("TCP-LISTEN:%1,bind=%2,reuseaddr").arg(port).arg(OwgServerLab::kServerTunnel);
    const QString connect = QStringLiteral("TCP:%1:%2").arg(OwgServerLab::kServerTunnel).arg(port);
    std::unique_ptr<QProcess> peer(
        lab.startInPeer({"socat", "-u", upload ? listen : "OPEN:" + from, upload ? "CREATE:" + to : listen}));
    if (!waitForListener(lab, port)) return false;
    const int rc = NetLab::run({"timeout", "30", "socat", "-u", upload ? "OPEN:" + from : connect,
                                upload ? connect : "CREATE:" + to});
    return rc == 0 && peer->waitForFinished(30000) && peer->exitCode() == 0;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stock wireguard-go client in the test's namespace; traffic from its
// tunnel address (ping -I, socat bind) takes its interface.
struct GoClient
{
    ~GoClient()
    {
        if (!process) return;
        NetLab::run({"ip", "rule", "del", "from", address});
        process->kill();
        process->waitForFinished(5000);
        delete process;
        QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(name));
    }
    bool start(const OwgServerLab& lab, const OwgServerLab::Peer& peer, int index, const QString& server,
               QString* why)
    {
        name = QStringLiteral("oc%1-%2").arg(index).arg(::getpid() % 100000);
        address = peer.tunnelAddress;
        process = WgServerLab::startWireguardGo({}, name, why);
        if (!process) return false;
        QTemporaryFile pskFile;
        if (!pskFile.open()) return false;
        pskFile.write(peer.presharedKey.toLatin1() + "\n");
        pskFile.flush();
        return WgServerLab::setInterface({}, name, peer.privateKey,
                                         {"listen-port", QString::number(41000 + index), "peer",
                                          lab.serverPublicKey, "preshared-key", pskFile.fileName(),
                                          "endpoint",
                                          QStringLiteral("%1:%2").arg(server).arg(OwgServerLab::kPort),
                                          "allowed-ips", QString(OwgServerLab::kServerTunnel) + "/32"}) &&
               NetLab::run({"ip", "addr", "add", address + "/32", "dev", name}) == 0 &&
               NetLab::run({"ip", "link", "set", name, "up"}) == 0 &&
               NetLab::run({"ip", "route", "add", QString(OwgServerLab::kServerTunnel) + "/32", "dev", name,
                            "table", QString::number(100 + index)}) == 0 &&
               NetLab::run({"ip", "rule", "add", "from", address, "table", QString::number(100 + index)}) ==
                   0;
    }
    bool ping() const { return NetLab::ping(OwgServerLab::kServerTunnel, {"-I", address}); }

    QString name, address;
    QProcess* process = nullptr;
};

} // namespace

class TestOwgServerE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void ourClient_data();
    void ourClient();
    void stockClientsAtOnce();

private:
    QTemporaryDir root;
    OwgServerLab lab;
};

void TestOwgServerE2e::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (QStandardPaths::findExecutable("socat").isEmpty()) QSKIP("needs socat");
    if (!WgServerLab::prepareHost(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
}

void TestOwgServerE2e::cleanup()
{
    QVERIFY2(lab.stopServer(), qPrintable(lab.serverLog()));
    qunsetenv("ORVO_OWG_OFFLOADS");
}

void TestOwgServerE2e::ourClient_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("offloads");
    QTest::newRow("plain WireGuard") << QString() << true;
    QTest::newRow("OWG obfuscation") << QString(kOwgKeys) << true;
    QTest::newRow("plain WireGuard, offloads refused") << QString() << false;
    QTest::newRow("OWG obfuscation, offloads refused") << QString(kOwgKeys) << false;
}

// Handshake, ping and TCP, bulk both ways byte for byte (the download sent in
// batches, segmented unless refused); then a reload that
// adds one peer and removes another while our session carries on without a
// new handshake.
void TestOwgServerE2e::ourClient()
{
    QFETCH(QString, keys);
    QFETCH(bool, offloads);
    if (!offloads) qputenv("ORVO_OWG_OFFLOADS", "off");
    const OwgServerLab::Peer me = lab.makePeer(2), gone = lab.makePeer(5), added = lab.makePeer(6);
    QVERIFY(lab.writeConf({me, gone}, keys));
    QString why;
    QVERIFY2(lab.startServer(&why), qPrintable(why));
    const QString on = offloads ? "on" : "off";
    QTRY_VERIFY2(lab.serverLog().contains("offloads " + on), qPrintable(lab.serverLog()));
    QTRY_VERIFY2(lab.serverLog().contains("coalesced receives " + on), qPrintable(lab.serverLog()));
    QTRY_VERIFY2(lab.serverLog().contains("segmented sends " + on), qPrintable(lab.serverLog()));
    AwgBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    b.activate(lab.clientProfile(me, keys));
    QVERIFY2(up.count() > 0 || up.wait(5000), qPrintable(b.logs() + lab.serverLog()));
    QVERIFY2(NetLab::ping(OwgServerLab::kServerTunnel), qPrintable(b.logs() + lab.serverLog()));
    QVERIFY(tcpTransfer(lab.lab, 4 << 20) >= 4 << 20);
    // With offloads the server's device hands over super-segments to split,
    // and the segments it receives go up joined.
    QTemporaryDir files;
    QFile source(files.filePath("source"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QRandomGenerator random(11);
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < 6; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        source.write(block);
    }
    source.close();
    const int port = 5301 + ::getpid() % 1000;
    QVERIFY2(copyFile(lab.lab, port, true, source.fileName(), files.filePath("up")),
             qPrintable(lab.serverLog()));
    QVERIFY(contents(files.filePath("up")) == contents(source.fileName()));
    QVERIFY2(copyFile(lab.lab, port + 1, false, source.fileName(), files.filePath("down")),
             qPrintable(lab.serverLog()));
    QVERIFY(contents(files.filePath("down")) == contents(source.fileName()));
    // The download went out in segmented sends the lab's kernel took.
    QVERIFY2(!lab.serverLog().contains("refused by the kernel"), qPrintable(lab.serverLog()));

    QTRY_VERIFY_WITH_TIMEOUT(lab.show().value(me.publicKey).rx > 10 << 20, 3000);
    const OwgServerLab::Status s = lab.show().value(me.publicKey);
    QVERIFY(s.endpoint.startsWith(QString(NetLab::kLocal4) + ":"));
    QVERIFY(qAbs(s.handshake - QDateTime::currentSecsSinceEpoch()) < 60);
    QVERIFY(s.tx > 0);
    QCOMPARE(lab.show().value(gone.publicKey).endpoint, QStringLiteral("(none)"));

    QVERIFY(lab.writeConf({me, added}, keys));
    QVERIFY2(lab.reload({me, added}), qPrintable(lab.serverLog()));
    QVERIFY(NetLab::ping(OwgServerLab::kServerTunnel));
    QCOMPARE(lab.show().value(me.publicKey).handshake, s.handshake);
    QCOMPARE(lab.serverLog().count("session established"), 1);
    b.deactivate();
}

// Two stock wireguard-go clients at once with plain WireGuard, one over IPv4
// and one over IPv6; the first roams to another port.
void TestOwgServerE2e::stockClientsAtOnce()
{
    const OwgServerLab::Peer one = lab.makePeer(3), two = lab.makePeer(4);
    QVERIFY(lab.writeConf({one, two}, {}));
    QString why;
    QVERIFY2(lab.startServer(&why), qPrintable(why));
    GoClient a, b;
    QVERIFY2(a.start(lab, one, 1, NetLab::kPeer4, &why), qPrintable(why));
    QVERIFY2(b.start(lab, two, 2, QStringLiteral("[%1]").arg(NetLab::kPeer6), &why), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(a.ping(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(b.ping(), 10000);
    QVERIFY(tcpTransfer(lab.lab, 1 << 20, b.address) >= 1 << 20);
    // The status file follows within a second.
    QTRY_VERIFY_WITH_TIMEOUT(lab.show().value(one.publicKey).endpoint.endsWith(":41001"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(lab.show().value(two.publicKey).handshake > 0, 3000);
    QCOMPARE(lab.show().value(two.publicKey).endpoint, QStringLiteral("[%1]:41002").arg(NetLab::kLocal6));

    // The first client moves to another source port: the server answers it there.
    QVERIFY(NetLab::run({"wg", "set", a.name, "listen-port", "42001"}) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.ping(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lab.show().value(one.publicKey).endpoint.endsWith(":42001"), 3000);
    QVERIFY(b.ping());
}

QTEST_GUILESS_MAIN(TestOwgServerE2e)
#include "test-owg-server-e2e.moc"
