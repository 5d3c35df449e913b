#include "tests/service/wg/wg-server-lab.h"

#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <unistd.h>

namespace OrvoTest {

namespace {

QStringList inNamespace(const QString& netns, const QStringList& command)
{
    return netns.isEmpty() ? command : QStringList{"ip", "netns", "exec", netns} + command;
}

} // namespace

WgServerLab::~WgServerLab()
{
    killServer();
}

bool WgServerLab::prepareHost(QString* why)
{
    if (QStandardPaths::findExecutable("wireguard-go").isEmpty() ||
        QStandardPaths::findExecutable("wg").isEmpty()) {
        *why = QStringLiteral("needs wireguard-go and wg (Debian packages wireguard-go, wireguard-tools)");
        return false;
    }
    return enterPrivateNetworkNamespace(why);
}

QString WgServerLab::generateKey()
{
    QByteArray out;
    NetLab::run({"wg", "genkey"}, &out);
    return QString::fromLatin1(out.trimmed());
}

QString WgServerLab::publicKey(const QString& privateKey)
{
    QProcess p;
    p.start("wg", {"pubkey"});
    p.write(privateKey.toLatin1() + "\n");
    p.closeWriteChannel();
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

QProcess* WgServerLab::startWireguardGo(const QString& netns, const QString& name, QString* why)
{
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = inNamespace(netns, {"wireguard-go", "-f", name});
    p->start(command.first(), command.mid(1));
    if (!p->waitForStarted(5000)) {
        *why = QStringLiteral("wireguard-go did not start");
        delete p;
        return nullptr;
    }
    QElapsedTimer t;
    t.start();
    while (NetLab::run(inNamespace(netns, {"wg", "show", name})) != 0) {
        if (t.elapsed() > 5000 || p->state() != QProcess::Running) {
            *why =
                QStringLiteral("wireguard-go is not answering: %1").arg(QString::fromLocal8Bit(p->readAll()));
            p->kill();
            p->waitForFinished();
            delete p;
            return nullptr;
        }
        QThread::msleep(50);
    }
    return p;
}

bool WgServerLab::setInterface(const QString& netns, const QString& name, const QString& privateKey,
                               const QStringList& rest)
{
    QTemporaryFile keyFile;
    if (!keyFile.open()) return false;
    keyFile.write(privateKey.toLatin1() + "\n");
    keyFile.flush();
    return NetLab::run(inNamespace(netns, QStringList{"wg", "set", name, "private-key", keyFile.fileName()} +
                                              rest)) == 0;
}

bool WgServerLab::start(QString* why)
{
    if (!lab.start(why)) return false;
    // The control sockets of wireguard-go live in the shared /var/run: one name per process.
    interfaceName = QStringLiteral("wgs%1").arg(::getpid() % 100000);
    serverPrivateKey = generateKey();
    serverPublicKey = publicKey(serverPrivateKey);
    clientPrivateKey = generateKey();
    clientPublicKey = publicKey(clientPrivateKey);
    if (serverPublicKey.size() != 44 || clientPublicKey.size() != 44) {
        *why = QStringLiteral("wg genkey / wg pubkey failed");
        return false;
    }
    server = startWireguardGo(lab.peerNamespace(), interfaceName, why);
    if (!server) return false;
    const bool ok =
        setInterface(lab.peerNamespace(), interfaceName, serverPrivateKey,
                     {"listen-port", QString::number(kPort), "peer", clientPublicKey, "allowed-ips",
                      QString(kClientTunnel) + "/32"}) &&
        lab.runInPeer({"ip", "addr", "add", QString(kServerTunnel) + "/24", "dev", interfaceName}) == 0 &&
        lab.runInPeer({"ip", "link", "set", interfaceName, "up"}) == 0;
    if (!ok) *why = QStringLiteral("configuring the wireguard-go server failed");
    return ok;
}

void WgServerLab::killServer()
{
    if (!server) return;
    server->kill();
    server->waitForFinished(5000);
    delete server;
    server = nullptr;
    // A killed wireguard-go leaves its control socket in the shared /var/run.
    QFile::remove(QStringLiteral("/var/run/wireguard/%1.sock").arg(interfaceName));
}

bool WgServerLab::serverRunning() const
{
    return server && server->state() == QProcess::Running;
}

OrvoProto::InterfaceConfig WgServerLab::clientProfile() const
{
    OrvoProto::InterfaceConfig c;
    c.privateKey = clientPrivateKey;
    c.serverPublicKey = serverPublicKey;
    c.serverIpv4AddrIn = NetLab::kPeer4;
    c.serverPort = kPort;
    c.deviceIpv4Address = QString(kClientTunnel) + "/32";
    c.serverIpv4Gateway = kServerTunnel;
    c.deviceMTU = 1420;
    c.killSwitchEnabled = true;
    return c;
}

QByteArray WgServerLab::show(const QString& what) const
{
    QByteArray out;
    lab.runInPeer({"wg", "show", interfaceName, what}, &out);
    return out;
}

} // namespace OrvoTest
