// e2e: needs root. In a private network namespace with a peer namespace
// (OrvoTest::NetLab), Debian's wireguard-go, set up with wg, is the server;
// our engine talks to it through a plain UDP socket owned by this test,
// completes a handshake and gets an ICMP echo reply back through the tunnel.
// Tunnel addresses come from 198.51.100.0/24, a documentation range.
#include "service/wg/engine/engine.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <unistd.h>

namespace {

const char kServerTunnel[] = "198.51.100.1";
const char kClientTunnel[] = "198.51.100.2";
const quint16 kServerPort = 51820;

quint16 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += quint8(data[i]) << 8 | quint8(data[i + 1]);
    if (data.size() % 2) sum += quint8(data.back()) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

void put16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}

QByteArray ipv4Address(const char* text)
{
    QByteArray out;
    for (const QByteArray& part : QByteArray(text).split('.'))
        out.append(char(part.toInt()));
    return out;
}

// An IPv4 ICMP echo request with valid header and ICMP checksums.
QByteArray echoRequest(quint16 id, quint16 seq)
{
    QByteArray icmp(8, 0);
    icmp[0] = 8;
    put16(icmp, 4, id);
    put16(icmp, 6, seq);
    icmp += QByteArray("orvo engine interop ping");
    put16(icmp, 2, checksum(icmp));
    QByteArray ip(20, 0);
    ip[0] = 0x45;
    put16(ip, 2, quint16(20 + icmp.size()));
    ip[8] = 64;
    ip[9] = 1;
    ip.replace(12, 4, ipv4Address(kClientTunnel));
    ip.replace(16, 4, ipv4Address(kServerTunnel));
    put16(ip, 10, checksum(ip));
    return ip + icmp;
}

// The test's side of the tunnel: the engine's datagrams go out of one UDP socket.
class UdpDelegate : public OrvoWg::Engine::Delegate
{
public:
    void sendDatagram(const uint8_t* data, size_t len) override
    {
        socket.writeDatagram(reinterpret_cast<const char*>(data), qint64(len),
                             QHostAddress(OrvoTest::NetLab::kPeer4), kServerPort);
    }
    void deliverPacket(const uint8_t* data, size_t len) override
    {
        delivered.append(QByteArray(reinterpret_cast<const char*>(data), int(len)));
    }
    void handshakeComplete(bool initiator) override { completions.append(initiator); }
    void handshakeFailed(const char* reason) override { failures.append(reason); }

    QUdpSocket socket;
    QList<QByteArray> delivered;
    QList<bool> completions;
    QStringList failures;
};

QByteArray runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed();
}

} // namespace

class TestWgInterop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void handshakeAndPing();
    void answersServerInitiation();

private:
    bool startServer(QString* why);

    QTemporaryDir dir;
    OrvoTest::NetLab lab;
    QProcess* server = nullptr;
    QString device;
    QByteArray clientPrivate, clientPublic, serverPublic;
};

void TestWgInterop::initTestCase()
{
    QString why;
    if (QStandardPaths::findExecutable("wireguard-go").isEmpty() ||
        QStandardPaths::findExecutable("wg").isEmpty())
        QSKIP("wireguard-go and wg are not installed");
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why, false), qPrintable(why));
    QVERIFY2(startServer(&why), qPrintable(why));
}

void TestWgInterop::cleanupTestCase()
{
    if (server) {
        server->terminate();
        if (!server->waitForFinished(3000)) server->kill();
        server->waitForFinished(3000);
        delete server;
    }
}

// wireguard-go in the peer namespace, with a key pair made by wg.
bool TestWgInterop::startServer(QString* why)
{
    // The control socket lives in a folder shared by all namespaces, so the name is unique per run.
    device = QStringLiteral("owg%1").arg(::getpid() % 100000);
    const QByteArray serverPrivate = runTool({"wg", "genkey"});
    serverPublic = runTool({"wg", "pubkey"}, serverPrivate + '\n');
    clientPrivate = runTool({"wg", "genkey"});
    clientPublic = runTool({"wg", "pubkey"}, clientPrivate + '\n');
    const QString keyFile = dir.filePath("server.key");
    QFile f(keyFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(serverPrivate + '\n') < 0) return (*why = "key file"), false;
    f.close();
    // This kernel has WireGuard built in; the userspace peer is what we test against.
    qputenv("WG_I_PREFER_BUGGY_USERSPACE_TO_POLISHED_KMOD", "1");
    server = lab.startInPeer({"wireguard-go", "-f", device});
    if (!QTest::qWaitFor([&] { return lab.runInPeer({"ip", "link", "show", device}) == 0; }, 10000))
        return (*why = "wireguard-go did not create " + device + ": " + server->readAll()), false;
    const QList<QStringList> steps = {
        {"wg", "set", device, "listen-port", QString::number(kServerPort), "private-key", keyFile, "peer",
         clientPublic, "allowed-ips", QString(kClientTunnel) + "/32"},
        {"ip", "addr", "add", QString(kServerTunnel) + "/24", "dev", device},
        {"ip", "link", "set", device, "up"},
    };
    for (const QStringList& step : steps) {
        QByteArray out;
        if (lab.runInPeer(step, &out) != 0) return (*why = step.join(' ') + ": " + out), false;
    }
    return true;
}

// One engine on its own UDP socket, fed by the socket's readyRead.
struct Client
{
    UdpDelegate delegate;
    OrvoWg::Engine engine{&delegate};

    bool start(const QByteArray& privateKey, const QByteArray& serverKey)
    {
        OrvoWg::EngineConfig config; // default obfuscation: plain WireGuard on the wire
        if (!delegate.socket.bind(QHostAddress(OrvoTest::NetLab::kLocal4), 0) ||
            !OrvoWg::decodeKeyBase64(privateKey.constData(), config.privateKey.data()) ||
            !OrvoWg::decodeKeyBase64(serverKey.constData(), config.peerPublicKey.data()))
            return false;
        engine.configure(config);
        QObject::connect(&delegate.socket, &QUdpSocket::readyRead, [this] {
            while (delegate.socket.hasPendingDatagrams()) {
                const QByteArray data = delegate.socket.receiveDatagram().data();
                engine.receiveDatagram(reinterpret_cast<const uint8_t*>(data.constData()),
                                       size_t(data.size()));
            }
        });
        return delegate.failures.isEmpty();
    }

    // Sends an echo request through the tunnel and waits for its reply.
    bool ping(quint16 seq)
    {
        const QByteArray request = echoRequest(0x4f52, seq);
        engine.sendPacket(reinterpret_cast<const uint8_t*>(request.constData()), size_t(request.size()));
        // The peer pads its plaintext to 16 bytes; the IP length tells where the packet ends.
        auto isReply = [&](QByteArray p) {
            p.truncate(request.size());
            return p.size() == request.size() && p.mid(12, 4) == ipv4Address(kServerTunnel) && p[20] == 0 &&
                   p.mid(24, 4) == request.mid(24, 4) && p.mid(28) == request.mid(28);
        };
        return QTest::qWaitFor(
            [&] { return std::any_of(delegate.delivered.begin(), delegate.delivered.end(), isReply); },
            10000);
    }
};

void TestWgInterop::handshakeAndPing()
{
    Client client;
    QVERIFY(client.start(clientPrivate, serverPublic));
    client.engine.startHandshake();
    QVERIFY2(QTest::qWaitFor([&] { return !client.delegate.completions.isEmpty(); }, 10000),
             qPrintable(client.delegate.failures.join(", ")));
    QCOMPARE(client.delegate.completions.first(), true);
    QVERIFY(client.ping(7));
    QByteArray show;
    lab.runInPeer({"wg", "show", device, "latest-handshakes"}, &show);
    QVERIFY2(show.contains(clientPublic) && !show.trimmed().endsWith("\t0"), show.constData());
    QCOMPARE(client.engine.stats().handshakes, uint64_t(1));
}

// The server starts the handshake (a fresh peer entry that knows our
// endpoint, with a keepalive); the engine answers and confirms on its first
// transport message.
void TestWgInterop::answersServerInitiation()
{
    Client client;
    QVERIFY(client.start(clientPrivate, serverPublic));
    const QString endpoint =
        QStringLiteral("%1:%2").arg(OrvoTest::NetLab::kLocal4).arg(client.delegate.socket.localPort());
    QByteArray out;
    QCOMPARE(lab.runInPeer({"wg", "set", device, "peer", clientPublic, "remove"}, &out), 0);
    QCOMPARE(
        lab.runInPeer({"wg", "set", device, "peer", clientPublic, "allowed-ips",
                       QString(kClientTunnel) + "/32", "endpoint", endpoint, "persistent-keepalive", "1"},
                      &out),
        0);
    QVERIFY2(QTest::qWaitFor([&] { return !client.delegate.completions.isEmpty(); }, 10000),
             qPrintable(client.delegate.failures.join(", ")));
    QCOMPARE(client.delegate.completions.first(), false);
    QVERIFY(client.engine.hasSession());
    QVERIFY(client.ping(8));
    QCOMPARE(client.engine.stats().handshakes, uint64_t(0));
}

QTEST_GUILESS_MAIN(TestWgInterop)
#include "test-wg-interop.moc"
