// OpenVpnBackend: the client configuration, the Reality transport's host
// configuration, and the starts and stops of openvpn and the xray host.
#include "service/backends/openvpn-backend.h"

#include "platform/child-process.h"
#include "platform/file-access.h"
#include "platform/netlink-routes.h"
#include "platform/paths.h"
#include "service/backends/ovpn-line-writer.h"
#include "service/core/service-log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using OrvoPlatform::ChildProcess;

namespace {

constexpr int kStartChecks = 75; // 15 s
constexpr int kCheckMs = 200;
constexpr qint64 kTailBytes = 400;
constexpr int kStopWaitMs = 5000;

QString dataFile(const char* name)
{
    return OrvoPlatform::programDataDir() + QLatin1Char('/') + QLatin1String(name);
}

// Keys and passwords: owner-only, replaced whole, never through a planted link.
bool writeSecretFile(const QString& path, const QByteArray& bytes)
{
    OrvoPlatform::ensureDir(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return OrvoPlatform::FileAccess::appendNoFollow(path, bytes, 0600).ok();
}

// QJsonDocument indents by four; each leading blank pair becomes one.
QString indentByTwo(const QByteArray& indented)
{
    QStringList lines = QString::fromUtf8(indented).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
            ++blanks;
        line.remove(0, blanks / 2);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString OpenVpnBackend::ovpnConfigPath()
{
    return dataFile("orvo-ovpn.ovpn");
}

QString OpenVpnBackend::ovpnLogPath()
{
    return dataFile("ovpn-run.log");
}

QString OpenVpnBackend::realityConfigPath()
{
    return dataFile("xray-openvpn.json");
}

QString OpenVpnBackend::realityLogPath()
{
    return dataFile("xray-openvpn-host.log");
}

bool OpenVpnBackend::buildOvpnConfig(const OrvoProto::InterfaceConfig& p, const QString& serverHost,
                                     QString* text, QString* error)
{
    const bool udp = isUdpDirect(p);
    OvpnLineWriter w;
    for (const char* line : {"client", "dev ORVO-OVPN", "dev-type tun"})
        w.fixed(QLatin1String(line));
    w.fixed(udp ? QStringLiteral("proto udp") : QStringLiteral("proto tcp"));
    const QString host = udp ? serverHost : QStringLiteral("127.0.0.1");
    if (!w.line(QStringLiteral("remote"), {host, QString::number(udp ? p.ovpnServerPort : p.ovpnLocalPort)},
                error))
        return false;
    for (const char* line :
         {"resolv-retry infinite", "nobind", "persist-key", "persist-tun", "remote-cert-tls server",
          "verify-x509-name orvo-server name", "data-ciphers AES-256-GCM", "auth SHA256", "disable-dco",
          "tun-mtu 1420", "pull-filter ignore \"route \"", "pull-filter ignore \"route-ipv6 \"",
          // Routing and the adapter's MTU are the service's, whatever the server pushes.
          "pull-filter ignore \"redirect-gateway\"", "pull-filter ignore \"tun-mtu\"", "verb 3"})
        w.fixed(QLatin1String(line));
    if (!w.block(QStringLiteral("ca"), QStringLiteral("ovpnCaCert"), p.ovpnCaCert, error) ||
        !w.block(QStringLiteral("cert"), QStringLiteral("ovpnClientCert"), p.ovpnClientCert, error) ||
        !w.block(QStringLiteral("key"), QStringLiteral("ovpnClientKey"), p.ovpnClientKey, error))
        return false;
    if (!p.ovpnTaKey.trimmed().isEmpty()) {
        if (!w.block(QStringLiteral("tls-auth"), QStringLiteral("ovpnTaKey"), p.ovpnTaKey, error))
            return false;
        w.fixed(QStringLiteral("key-direction 1"));
    }
    *text = w.text();
    return true;
}

QString OpenVpnBackend::buildRealityConfig(const OrvoProto::InterfaceConfig& p, const QString& serverHost)
{
    const QJsonObject inbound{
        {"listen", "127.0.0.1"},
        {"port", p.ovpnLocalPort},
        {"protocol", "dokodemo-door"},
        {"settings", QJsonObject{{"address", serverHost}, {"port", p.ovpnServerPort}, {"network", "tcp"}}},
    };
    const QJsonObject user{{"id", p.xrayUuid}, {"flow", p.xrayFlow}, {"encryption", "none"}};
    const QJsonObject server{
        {"address", serverHost}, {"port", p.xrayServerPort}, {"users", QJsonArray{user}}};
    const QJsonObject reality{{"serverName", p.xraySni},
                              {"fingerprint", "chrome"},
                              {"publicKey", p.xrayPublicKey},
                              {"shortId", p.xrayShortId}};
    const QJsonObject outbound{
        {"protocol", "vless"},
        {"settings", QJsonObject{{"vnext", QJsonArray{server}}}},
        {"streamSettings",
         QJsonObject{{"network", "tcp"}, {"security", "reality"}, {"realitySettings", reality}}},
    };
    const QJsonObject config{{"log", QJsonObject{{"loglevel", "warning"}}},
                             {"inbounds", QJsonArray{inbound}},
                             {"outbounds", QJsonArray{outbound}}};
    return indentByTwo(QJsonDocument(config).toJson(QJsonDocument::Indented));
}

bool OpenVpnBackend::startOpenVpn(QString* error)
{
    if (!QFileInfo(openVpnProgram).isExecutable()) {
        *error = QStringLiteral("openvpn not found at %1").arg(openVpnProgram);
        return false;
    }
    if (!writeSecretFile(ovpnConfigPath(), ovpnText.toUtf8())) {
        *error = QStringLiteral("cannot write orvo-ovpn.ovpn");
        return false;
    }
    // A leftover log must not end the wait for this start early.
    QFile::remove(ovpnLogPath());
    OrvoPlatform::FileAccess::ensureFileMode(ovpnLogPath(), OrvoService::kProgramLogMode);
    ChildProcess::Options o;
    o.program = openVpnProgram;
    o.arguments = {QStringLiteral("--log"), ovpnLogPath(), QStringLiteral("--config"), ovpnConfigPath()};
    o.workingDirectory = OrvoPlatform::programDataDir();
    OrvoPlatform::Result started;
    auto child = ChildProcess::start(o, &started);
    if (!child) {
        *error = QStringLiteral("CreateProcess(openvpn) failed (error %1)").arg(started.code());
        return false;
    }
    appendLog(QStringLiteral("openvpn started (pid %1)").arg(child->pid()));
    std::lock_guard<std::mutex> lock(teardownMutex);
    openvpn = std::move(child);
    return true;
}

bool OpenVpnBackend::startXrayHost(QString* error)
{
    if (xrayHost && !xrayHost->waitForExit(0)) return true;
    xrayHost.reset(); // a host that died with the last session
    if (!QFileInfo(xrayHostProgram).isExecutable()) {
        *error = QStringLiteral("orvo-xrayhost not found next to the service");
        return false;
    }
    if (!writeSecretFile(realityConfigPath(), buildRealityConfig(profile, serverHost).toUtf8())) {
        *error = QStringLiteral("cannot write xray-openvpn.json");
        return false;
    }
    OrvoService::rotateLogFile(realityLogPath(), OrvoService::kDaemonLogLimit);
    OrvoPlatform::FileAccess::ensureFileMode(realityLogPath(), OrvoService::kProgramLogMode);
    QFile log(realityLogPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot open xray-openvpn-host.log");
        return false;
    }
    // The launcher takes the outbound interface as its third argument.
    quint32 ifIndex = 0;
    OrvoPlatform::NetlinkRoutes::bestInterface(serverEndpoint, &ifIndex);
    ChildProcess::Options o;
    o.program = xrayHostProgram;
    o.arguments = {realityConfigPath(), realityLogPath(), QString::number(ifIndex)};
    o.workingDirectory = OrvoPlatform::programDataDir();
    o.outputDescriptor = log.handle();
    OrvoPlatform::Result started;
    auto child = ChildProcess::start(o, &started);
    if (!child) {
        *error = QStringLiteral("CreateProcess(xrayhost) failed (error %1)").arg(started.code());
        return false;
    }
    appendLog(QStringLiteral("xray host started (pid %1)").arg(child->pid()));
    std::lock_guard<std::mutex> lock(teardownMutex);
    xrayHost = std::move(child);
    return true;
}

// teardownMutex held.
void OpenVpnBackend::stopOpenVpn()
{
    if (!openvpn) return;
    openvpn->stop(kStopWaitMs);
    openvpn.reset();
    appendLog(QStringLiteral("openvpn stopped"));
    disableOrphanAdapter();
}

// teardownMutex held.
void OpenVpnBackend::stopXrayHost()
{
    if (!xrayHost) return;
    xrayHost->stop(kStopWaitMs);
    xrayHost.reset();
    appendLog(QStringLiteral("xray host stopped"));
}

QString OpenVpnBackend::logTail(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (f.size() > kTailBytes) f.seek(f.size() - kTailBytes);
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Both programs run. A host that ended is the Reality transport's reason,
// and the likely cause of whatever openvpn does next.
bool OpenVpnBackend::waitForInitComplete(QString* error)
{
    for (int check = 0; check < kStartChecks; ++check) {
        if (xrayHost && xrayHost->waitForExit(0)) {
            *error = QStringLiteral("xray host exited during start: %1").arg(logTail(realityLogPath()));
            return false;
        }
        if (openvpn->waitForExit(0)) {
            *error = QStringLiteral("openvpn exited during start: %1").arg(logTail(ovpnLogPath()));
            return false;
        }
        QFile log(ovpnLogPath());
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("Initialization Sequence Completed"))
            return true;
        QThread::msleep(kCheckMs);
    }
    *error = QStringLiteral("openvpn did not reach Initialization Sequence Completed in 15s");
    return false;
}
