#include "service/backends/tunnel-service-backend.h"

#include "common/control-protocol.h"
#include "common/frame-reader.h"
#include "platform/error-codes.h"
#include "platform/local-pipe.h"
#include "platform/socket-address.h"
#include "service/backends/crash-guard.h"
#include "service/backends/ipsec-backend.h"
#include "service/backends/net-crash-guard.h"
#include "service/backends/scm-tunnel-service-control.h"
#include "service/backends/tunnel-config-file.h"
#include "service/backends/tunnel-event-server.h"
#include "service/backends/tunnel-service-control.h"
#include "service/core/debug-switches.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>

#include <mutex>

// The sweep thread posts its lines through this; the backend clears `owner`
// under the lock before it dies, so nothing is posted to a dead object.
struct LogMailbox
{
    std::mutex lock;
    TunnelServiceBackend* owner = nullptr;
};

namespace {

namespace Type = OrvoProto::FrameType;
namespace Key = OrvoProto::FrameKey;
namespace PermitKey = OrvoProto::PermitKey;
namespace StatusKey = OrvoProto::StatusKey;
namespace TunnelState = OrvoProto::TunnelState;

// Marks a socket whose server passed the peer check.
const char kTrusted[] = "orvoTrusted";
const char kWarned[] = "orvoUntrustedLogged";

// An IKEv2 profile may name its server in any form inet_addr reads
// ("0xc0000201"); the route toward it names the address in dotted form.
QString routeAddress(const QString& text)
{
    quint32 address = 0;
    OrvoPlatform::SocketAddress literal;
    if (OrvoPlatform::SocketAddress::parse(text, &literal) || !IpsecBackend::parseInetAddr(text, &address))
        return text;
    return QHostAddress(address).toString();
}

QString pipePath()
{
    return OrvoPlatform::LocalPipe::socketPath(OrvoService::TunnelEventServer::kPipeName);
}

} // namespace

TunnelServiceBackend::TunnelServiceBackend(QObject* parent)
    : TunnelServiceBackend(std::make_unique<ScmTunnelServiceControl>(), std::make_unique<NetCrashGuard>(),
                           Timings(), parent)
{
}

TunnelServiceBackend::TunnelServiceBackend(std::unique_ptr<TunnelServiceControl> control,
                                           std::unique_ptr<CrashGuard> guard, Timings timings,
                                           QObject* parent)
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::DateTime, {}, parent),
      control(std::move(control)), guard(std::move(guard)), timings(timings),
      mailbox(std::make_shared<LogMailbox>())
{
    mailbox->owner = this;
    this->control->log = [this](const QString& line) { appendLog(line); };
    for (QTimer* t : {&readoptTimer, &retryTimer, &giveUpTimer})
        t->setSingleShot(true);
    connect(&readoptTimer, &QTimer::timeout, this, &TunnelServiceBackend::onReadopt);
    connect(&retryTimer, &QTimer::timeout, this, &TunnelServiceBackend::onRetry);
    connect(&giveUpTimer, &QTimer::timeout, this, &TunnelServiceBackend::onGiveUp);
    appendLog(QStringLiteral("tunnel service backend initialized"));
    takeOverEarlierTunnel();
}

// This service may have died with a tunnel up, leaving the daemon running:
// take it over when its pipe answers (the existing re-adoption path), else
// remove it. The start-up sweep runs only when nothing is taken over, since
// an adopted tunnel's DNS policy is live.
void TunnelServiceBackend::takeOverEarlierTunnel()
{
    using State = TunnelServiceControl::State;
    const State state = control->queryState();
    if (state != State::Missing) {
        configPath = OrvoService::TunnelConfigFile::path();
        QString backendName;
        const bool known = OrvoService::TunnelConfigFile::read(configPath, &profile, &backendName, nullptr);
        if (!known) profile = OrvoProto::InterfaceConfig();
        if (known && state == State::Other && OrvoPlatform::LocalPipe::isAnswering(pipePath())) {
            appendLog(QStringLiteral("tunnel service of an earlier run found \u2014 re-adopting"));
            active = true;
            reAdopting = true;
            connectEventPipe();
            giveUpTimer.start(timings.giveUpMs);
            return;
        }
        appendLog(QStringLiteral("tunnel service of an earlier run removed"));
        endRecovery();
    }
    // A run killed during a recovery left its blackhole routes; nothing is taken over that needs them.
    guard->removeBlackholeRoutes();
    sweepDnsPolicy(QStringLiteral("service start"), 10, 3000);
}

TunnelServiceBackend::~TunnelServiceBackend()
{
    deactivate();
    std::lock_guard<std::mutex> hold(mailbox->lock);
    mailbox->owner = nullptr;
}

void TunnelServiceBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (active) {
        appendLog(QStringLiteral("activate ignored: already active"));
        ignoredAttempt = config.attempt;
        ignoringAttempt = true;
        emit backendFailure(OrvoError::AlreadyActive);
        ignoringAttempt = false;
        return;
    }
    // A new tunnel ends a recovery series; its guard stays until "connected",
    // or until the start fails.
    stopRecoveryTimers();
    reAdopting = false;
    profile = config;
    daemonPermits = {};
    attemptValue = config.attempt;
    configPath = OrvoService::TunnelConfigFile::path();
    QString why;
    if (!OrvoService::TunnelConfigFile::write(configPath, profile, &why)) {
        appendLog(QStringLiteral("cannot write tunnel config: %1 (%2)").arg(configPath, why));
        failStart(OrvoError::TunnelFailed);
        return;
    }
    if (!installAndStartTunnelService(nullptr, false)) {
        failStart(OrvoError::TunnelServiceFailed);
        return;
    }
    active = true;
    tunnelUp = false;
    connectEventPipe();
}

// No tunnel will come: whatever a crash before left in place goes, so a user
// who sees "disconnected" is not left with every packet blocked.
void TunnelServiceBackend::failStart(int code)
{
    releaseCrashGuard();
    emit backendFailure(code);
}

bool TunnelServiceBackend::installAndStartTunnelService(QString* error, bool retry)
{
    return control->installAndStart(configPath, error, retry);
}

void TunnelServiceBackend::connectEventPipe()
{
    dropEventSocket();
    auto* socket = new QLocalSocket(this);
    new OrvoProto::FrameReader(socket);
    eventSocket = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] { onPipeConnected(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onPipeLost(socket); });
    auto* timer = new QTimer(socket);
    timer->setInterval(timings.checkMs);
    connect(timer, &QTimer::timeout, this, [this, socket, timer] { onCheck(socket, timer); });
    timer->start();
    socket->connectToServer(pipePath(), QIODevice::ReadWrite);
}

void TunnelServiceBackend::dropEventSocket()
{
    QLocalSocket* old = std::exchange(eventSocket, nullptr);
    if (!old) return;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

// Only the daemon, running as root, may speak on this pipe: a local process
// that got there first must not be able to announce "connected".
void TunnelServiceBackend::onPipeConnected(QLocalSocket* socket)
{
    uint uid = 0;
    if (!OrvoPlatform::LocalPipe::isTrustedServer(socket->socketDescriptor(), &uid)) {
        // Said once per socket: the check retries every few hundred milliseconds.
        if (!socket->property(kWarned).toBool())
            appendLog(QStringLiteral("tunnel event pipe: server not trusted (uid %1) — dropped").arg(uid));
        socket->setProperty(kWarned, true);
        socket->abort();
        return;
    }
    socket->setProperty(kTrusted, true);
    appendLog(QStringLiteral("tunnel event pipe connected"));
}

void TunnelServiceBackend::onCheck(QLocalSocket* socket, QTimer* timer)
{
    if (!active || socket->property(kTrusted).toBool()) {
        timer->stop();
        return;
    }
    if (!reAdopting) {
        const TunnelServiceControl::State state = control->queryState();
        if (state != TunnelServiceControl::State::Other) {
            timer->stop();
            appendLog(QStringLiteral("tunnel service stopped before it connected — backend failure %1")
                          .arg(OrvoError::TunnelFailed));
            tunnelUp = false;
            emit backendFailure(OrvoError::TunnelFailed);
            if (active && !deactivating) deactivate();
            return;
        }
    }
    socket->abort();
    socket->connectToServer(pipePath(), QIODevice::ReadWrite);
}

void TunnelServiceBackend::onReadyRead(QLocalSocket* socket)
{
    if (socket != eventSocket || !socket->property(kTrusted).toBool()) return;
    auto* reader = socket->findChild<OrvoProto::FrameReader*>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QByteArray> frames = reader->feed(socket->readAll());
    for (const QByteArray& frame : frames) {
        if (socket != eventSocket) return;
        handleFrame(frame);
    }
    if (socket == eventSocket && reader->overLimit()) {
        appendLog(QStringLiteral("tunnel event pipe: frame too long — reconnecting"));
        socket->abort();
    }
}

void TunnelServiceBackend::handleFrame(const QByteArray& frame)
{
    const QJsonObject o = QJsonDocument::fromJson(frame).object();
    const QString type = o.value(Key::Type).toString();
    if (type == Type::Stats) {
        receivedBytes = o.value(StatusKey::RxBytes).toDouble();
        sentBytes = o.value(StatusKey::TxBytes).toDouble();
        return;
    }
    appendLog(QStringLiteral("tunnel event: %1").arg(type));
    if (type == Type::Connected) {
        notePermits(o.value(Key::Permits).toObject());
        onTunnelConnected(o.value(Key::Pubkey).toString());
    }
    if (type == Type::Disconnected) onTunnelDisconnected();
    if (type == Type::BackendFailure) onTunnelFailure(OrvoProto::jsonInt(o, Key::ErrorCode));
}

void TunnelServiceBackend::onTunnelConnected(const QString& pubkey)
{
    const bool cameUp = !tunnelUp; // not a re-key of a tunnel that is up
    if (cameUp) receivedBytes = sentBytes = 0;
    tunnelUp = true;
    reAdopting = false;
    stopRecoveryTimers();
    if (cameUp) {
        guard->removeBlackholeRoutes();
        armCrashKillSwitch();
    }
    emit connected(pubkey);
}

// A daemon whose kill switch is engaged names what it lets through; one of a
// tunnel that is up again replaces what an earlier one said.
void TunnelServiceBackend::notePermits(const QJsonObject& permits)
{
    daemonPermits = {};
    if (permits.isEmpty()) return;
    daemonPermits.tunnelLuid = permits.value(PermitKey::TunnelLuid).toString().toULongLong();
    daemonPermits.server = permits.value(PermitKey::Server).toString();
    daemonPermits.serverPort = quint16(OrvoProto::jsonInt(permits, PermitKey::Port));
    daemonPermits.ipsec = permits.value(PermitKey::Ipsec).toBool();
    if (QHostAddress(daemonPermits.server).isNull()) daemonPermits = {};
}

// Held while the tunnel is up, so that the moment the daemon dies, and its kill
// switch with it, this one already blocks; it is narrowed to the crash form
// when the pipe is lost.
void TunnelServiceBackend::armCrashKillSwitch()
{
    if (profile.killSwitchEnabled && OrvoService::killSwitchDebugSkipped())
        appendLog(QStringLiteral("crash kill-switch: skipped (ORVO_DEBUG_NO_KILLSWITCH)"));
    if (!crashKillSwitchWanted()) {
        guard->disengageKillSwitch();
        return;
    }
    // The outside programs of these backends do not all send through marked
    // sockets: only the permits of their daemon's own switch (its adapter and
    // server endpoint) keep this one from stopping them. The WireGuard
    // family's daemon sends through marked sockets to the profile's server.
    const QString& p = profile.protocol;
    if (daemonPermits.tunnelLuid == 0 &&
        (p == QLatin1String("xray") || p == QLatin1String("openvpn") || p == QLatin1String("ipsec"))) {
        guard->disengageKillSwitch();
        appendLog(QStringLiteral("crash kill-switch: not armed (%1 backend)").arg(p));
        return;
    }
    // Sites that bypass the tunnel, or a tunnel only for listed sites: the
    // daemon's switch lets traffic out that this one cannot know, so while up
    // it blocks nothing.
    const bool blockAll = profile.splitTunnelSitesMode == 0 && profile.geoDirectCategories.isEmpty();
    QString error;
    if (guard->armKillSwitch(crashPermits(), profile.killSwitchDnsExceptions, blockAll, &error)) {
        appendLog(QStringLiteral("crash kill-switch: armed"));
        return;
    }
    // A crash form left from the recovery would block the adopted tunnel.
    guard->disengageKillSwitch();
    appendLog(QStringLiteral("crash kill-switch: not armed (%1)").arg(error));
}

void TunnelServiceBackend::onTunnelDisconnected()
{
    if (active && !deactivating) active = false;
    // The daemon's backend took its switch down: ours must not stay behind.
    if (tunnelUp) guard->disengageKillSwitch();
    tunnelUp = false;
    emit disconnected();
}

void TunnelServiceBackend::onTunnelFailure(int code)
{
    tunnelUp = false;
    emit backendFailure(code);
    if (!active || deactivating) return;
    if (reAdopting) {
        appendLog(QStringLiteral("backend failure %1 during re-adopt — retry").arg(code));
        active = false;
        retryTimer.start(timings.retryMs);
        return;
    }
    appendLog(QStringLiteral("backend failure %1 — rolling tunnel service back").arg(code));
    deactivate();
}

void TunnelServiceBackend::onPipeLost(QLocalSocket* socket)
{
    if (socket != eventSocket) {
        socket->deleteLater();
        return;
    }
    // A server dropped by the peer check was never the daemon: keep trying.
    if (!socket->property(kTrusted).toBool()) return;
    appendLog(QStringLiteral("tunnel event pipe closed"));
    eventSocket = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    if (!active || deactivating) return;
    // The crash form first, before anything else takes time: nothing may leave
    // between the daemon's end and the switch that stands in for it.
    engageCrashKillSwitch();
    active = false;
    tunnelUp = false;
    emit disconnected();
    sweepDnsPolicy(QStringLiteral("tunnel service gone"), 3, 1000);
    engageCrashBlackhole();
    readoptTimer.start(timings.readoptMs);
}

bool TunnelServiceBackend::crashKillSwitchWanted() const
{
    // The debug switch that keeps the daemon's kill switch off keeps this one off too.
    return profile.killSwitchEnabled && !OrvoService::killSwitchDebugSkipped() &&
           (daemonPermits.tunnelLuid != 0 || !profile.serverIpv4AddrIn.isEmpty());
}

// The daemon's endpoint when it named one (a server it resolved, IKEv2's
// protocols); else the profile's IPv4 server and port.
CrashPermits TunnelServiceBackend::crashPermits() const
{
    if (daemonPermits.tunnelLuid != 0)
        return {QHostAddress(daemonPermits.server), daemonPermits.serverPort, daemonPermits.ipsec,
                daemonPermits.tunnelLuid};
    const QHostAddress server(profile.serverIpv4AddrIn);
    return {server.protocol() == QAbstractSocket::IPv4Protocol ? server : QHostAddress(QHostAddress::AnyIPv4),
            quint16(profile.serverPort), false, 0};
}

void TunnelServiceBackend::engageCrashKillSwitch()
{
    if (!crashKillSwitchWanted()) return;
    QString error;
    guard->engageKillSwitch(crashPermits(), profile.killSwitchDnsExceptions, &error);
    appendLog(
        QStringLiteral("crash kill-switch: %1").arg(error.isEmpty() ? QStringLiteral("engaged") : error));
}

void TunnelServiceBackend::engageCrashBlackhole()
{
    quint64 luid = 0;
    if (!guard->defaultRouteInterface(&luid) || profile.serverIpv4Gateway.isEmpty()) return;
    QString error;
    guard->addBlackholeRoutes(luid, profile.serverIpv4Gateway, &error);
    appendLog(QStringLiteral("crash blackhole: %1")
                  .arg(error.isEmpty() ? QStringLiteral("routes installed") : error));
}

void TunnelServiceBackend::releaseCrashGuard()
{
    guard->disengageKillSwitch();
    guard->removeBlackholeRoutes();
}

void TunnelServiceBackend::onReadopt()
{
    if (deactivating || active) return;
    if (profile.serverIpv4AddrIn.isEmpty() && daemonPermits.server.isEmpty()) {
        appendLog(QStringLiteral("nothing to re-adopt — removing tunnel service"));
        endRecovery();
        return;
    }
    appendLog(QStringLiteral("re-adopting restarted tunnel service"));
    active = true;
    tunnelUp = false;
    reAdopting = true;
    connectEventPipe();
    if (!giveUpTimer.isActive()) giveUpTimer.start(timings.giveUpMs);
}

void TunnelServiceBackend::onRetry()
{
    if (deactivating || active || !reAdopting) return;
    active = true;
    connectEventPipe();
}

void TunnelServiceBackend::onGiveUp()
{
    if (deactivating || tunnelUp) return;
    appendLog(QStringLiteral("re-adopt gave up — removing tunnel service"));
    active = false;
    reAdopting = false;
    stopRecoveryTimers();
    guard->disengageKillSwitch();
    dropEventSocket();
    endRecovery();
    emit disconnected();
}

// Nobody will adopt the daemon any more: take it and its configuration away
// so no tunnel runs unknown to everyone. Blackhole routes stay until the next
// connection or deactivation.
void TunnelServiceBackend::endRecovery()
{
    control->stopAndDelete();
    if (!configPath.isEmpty()) QFile::remove(configPath);
    removeOrphanRoutes();
}

// A daemon that died cannot take its server host route away; once no daemon
// runs, nobody else will. One that stopped properly has left nothing.
void TunnelServiceBackend::removeOrphanRoutes()
{
    QStringList servers{routeAddress(profile.serverIpv4AddrIn), profile.serverIpv6AddrIn};
    if (!daemonPermits.server.isEmpty() && !servers.contains(daemonPermits.server))
        servers << daemonPermits.server;
    if (const int removed = guard->removeServerHostRoutes(servers); removed > 0)
        appendLog(QStringLiteral("orphan server host route removed (%1)").arg(removed));
}

void TunnelServiceBackend::stopRecoveryTimers()
{
    readoptTimer.stop();
    retryTimer.stop();
    giveUpTimer.stop();
}

void TunnelServiceBackend::deactivate()
{
    appendLog(QStringLiteral("deactivate requested (active=%1)").arg(active ? 1 : 0));
    const bool recovering = reAdopting || readoptTimer.isActive() || retryTimer.isActive();
    if (!active && !eventSocket && !recovering) {
        appendLog(QStringLiteral("deactivate ignored: not active"));
        releaseCrashGuard(); // blackhole routes are left by a recovery that gave up
        // No daemon may run that nobody follows.
        if (control->queryState() != TunnelServiceControl::State::Missing) {
            appendLog(QStringLiteral("stray tunnel service removed"));
            endRecovery();
        }
        emit disconnected();
        return;
    }
    deactivating = true;
    reAdopting = false;
    stopRecoveryTimers();
    releaseCrashGuard();
    control->stopAndDelete();
    if (!configPath.isEmpty()) QFile::remove(configPath);
    removeOrphanRoutes();
    dropEventSocket();
    sweepDnsPolicy(QStringLiteral("tunnel stopped"), 3, 1000);
    active = tunnelUp = deactivating = false;
    releaseCrashGuard();
    daemonPermits = {};
    receivedBytes = sentBytes = 0;
    emit disconnected();
}

QJsonObject TunnelServiceBackend::status()
{
    const bool up = active && tunnelUp;
    QJsonObject s{{StatusKey::Connected, up},
                  {StatusKey::State, up       ? TunnelState::Connected
                                     : active ? TunnelState::Handshaking
                                              : TunnelState::Disconnected},
                  {StatusKey::TunnelService, TunnelServiceControl::kServiceName}};
    if (active) {
        s.insert(StatusKey::Pubkey, profile.serverPublicKey);
        s.insert(StatusKey::Backend, profile.protocol.isEmpty() ? QStringLiteral("awg") : profile.protocol);
        s.insert(StatusKey::Server, profile.serverIpv4AddrIn);
        s.insert(StatusKey::RxBytes, receivedBytes);
        s.insert(StatusKey::TxBytes, sentBytes);
    }
    return s;
}

int TunnelServiceBackend::attempt()
{
    return ignoringAttempt ? ignoredAttempt : attemptValue;
}

void TunnelServiceBackend::sweepDnsPolicy(const QString& reason, int attempts, int delayMs)
{
    appendLog(QStringLiteral("DNS policy sweep (%1)").arg(reason));
    std::shared_ptr<LogMailbox> box = mailbox;
    guard->sweepDnsPolicy(attempts, delayMs, [box](const QString& line) {
        std::lock_guard<std::mutex> hold(box->lock);
        if (!box->owner) return;
        TunnelServiceBackend* owner = box->owner;
        QMetaObject::invokeMethod(
            owner, [owner, line] { owner->appendLog(line); }, Qt::QueuedConnection);
    });
}
