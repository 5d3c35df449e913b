#include "tests/service/owg-server/owg-server-lab.h"

#include "tests/service/wg/wg-server-lab.h"
#include "tests/support/test-environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace OrvoTest {

namespace {

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(20);
    }
    return true;
}

QString psk()
{
    QByteArray b(32, 0);
    QFile r("/dev/urandom");
    if (r.open(QIODevice::ReadOnly)) b = r.read(32);
    return QString::fromLatin1(b.toBase64());
}

} // namespace

OwgServerLab::~OwgServerLab()
{
    stopServer();
}

bool OwgServerLab::start(QString* why)
{
    program = programPath("orvo-owg-server");
    if (!QFile::exists(program)) return (*why = "orvo-owg-server is not built"), false;
    if (!lab.start(why)) return false;
    serverPrivateKey = WgServerLab::generateKey();
    serverPublicKey = WgServerLab::publicKey(serverPrivateKey);
    qputenv("ORVO_OWG_RUN_DIR", dir.path().toLocal8Bit());
    return serverPublicKey.size() == 44 || ((*why = "wg genkey / wg pubkey failed"), false);
}

OwgServerLab::Peer OwgServerLab::makePeer(int host) const
{
    Peer p;
    p.privateKey = WgServerLab::generateKey();
    p.publicKey = WgServerLab::publicKey(p.privateKey);
    p.presharedKey = psk();
    p.tunnelAddress = QStringLiteral("198.51.100.%1").arg(host);
    return p;
}

bool OwgServerLab::writeConf(const QList<Peer>& peers, const QString& owgKeys)
{
    QString text = QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = %2/24\nListenPort = %3\n%4\n")
                       .arg(serverPrivateKey, kServerTunnel)
                       .arg(kPort)
                       .arg(owgKeys);
    for (const Peer& p : peers)
        text += QStringLiteral("[Peer]\nPublicKey = %1\nPresharedKey = %2\nAllowedIPs = %3/32\n\n")
                    .arg(p.publicKey, p.presharedKey, p.tunnelAddress);
    QFile f(dir.filePath("awg.conf"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size();
}

bool OwgServerLab::startServer(QString* why)
{
    log.clear();
    server = lab.startInPeer({program, "up", dir.filePath("awg.conf")});
    if (waitUntil([this] { return QFile::exists(dir.filePath("awg.peers")); }, 5000)) return true;
    *why = "orvo-owg-server did not come up: " + serverLog();
    return false;
}

bool OwgServerLab::reload(const QList<Peer>& peers)
{
    QStringList want;
    for (const Peer& p : peers)
        want << p.publicKey;
    want.sort();
    ::kill(pid_t(server->processId()), SIGHUP);
    return waitUntil([&] { return show().keys() == want; }, 5000);
}

bool OwgServerLab::stopServer()
{
    if (!server) return true;
    server->terminate();
    const bool ended = server->waitForFinished(5000);
    log += server->readAll();
    const bool clean = ended && server->exitStatus() == QProcess::NormalExit && server->exitCode() == 0;
    if (!ended) server->kill(), server->waitForFinished(5000);
    delete server;
    server = nullptr;
    return clean && !QFile::exists(dir.filePath("awg.peers"));
}

QMap<QString, OwgServerLab::Status> OwgServerLab::show() const
{
    QProcess p;
    p.start(program, {"show", "awg"});
    p.waitForFinished(5000);
    QMap<QString, Status> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 5) continue;
        out.insert(QString::fromLatin1(f[0]),
                   {QString::fromLatin1(f[1]), f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong()});
    }
    return out;
}

QString OwgServerLab::serverLog() const
{
    if (server) log += server->readAll();
    return QString::fromLocal8Bit(log);
}

qint64 OwgServerLab::serverPid() const
{
    return server ? server->processId() : 0;
}

OrvoProto::InterfaceConfig OwgServerLab::clientProfile(const Peer& peer, const QString& owgKeys) const
{
    OrvoProto::InterfaceConfig c;
    c.privateKey = peer.privateKey;
    c.serverPublicKey = serverPublicKey;
    c.serverPskKey = peer.presharedKey;
    c.serverIpv4AddrIn = NetLab::kPeer4;
    c.serverPort = kPort;
    c.deviceIpv4Address = peer.tunnelAddress + "/32";
    c.serverIpv4Gateway = kServerTunnel;
    c.deviceMTU = 1420;
    c.killSwitchEnabled = true;
    for (const QString& line : owgKeys.split('\n', Qt::SkipEmptyParts)) {
        const QString k = line.section('=', 0, 0).trimmed(), v = line.section('=', 1).trimmed();
        int* ints[7] = {&c.Jc, &c.Jmin, &c.Jmax, &c.S1, &c.S2, &c.S3, &c.S4};
        QString* texts[9] = {&c.H1, &c.H2, &c.H3, &c.H4, &c.I1, &c.I2, &c.I3, &c.I4, &c.I5};
        const QStringList intNames = {"Jc", "Jmin", "Jmax", "S1", "S2", "S3", "S4"};
        const QStringList textNames = {"H1", "H2", "H3", "H4", "I1", "I2", "I3", "I4", "I5"};
        if (intNames.contains(k)) *ints[intNames.indexOf(k)] = v.toInt();
        if (textNames.contains(k)) *texts[textNames.indexOf(k)] = v;
    }
    return c;
}

} // namespace OrvoTest
