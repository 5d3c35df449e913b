// AwgBackend: construction, activation, deactivation, status and the log ring.
#include "service/wg/awg-backend.h"

#include "platform/error-codes.h"
#include "platform/wait-event.h"
#include "service/core/debug-switches.h"
#include "service/core/service-log.h"
#include "service/net/optional-network.h"
#include "service/net/site-routing.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QtEndian>

#include <cstring>

namespace StatusKey = OrvoProto::StatusKey;

namespace {

bool decodeKey(const QString& text, OrvoWg::Key* out)
{
    return OrvoWg::decodeKeyBase64(text.toUtf8().constData(), out->data());
}

int hexDigit(QChar c)
{
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool decodeHeaderKey(const QString& text, OrvoWg::Key* out)
{
    if (text.isEmpty()) return true;
    if (text.size() != 64) return false;
    OrvoWg::Key key{};
    for (int i = 0; i < 32; ++i) {
        const int hi = hexDigit(text.at(2 * i)), lo = hexDigit(text.at(2 * i + 1));
        if (hi < 0 || lo < 0) return false;
        key[size_t(i)] = uint8_t(hi << 4 | lo);
    }
    *out = key;
    return true;
}

QString withoutPrefix(const QString& address)
{
    return address.section(QLatin1Char('/'), 0, 0);
}

QHostAddress endpointAddress(const OrvoPlatform::SocketAddress& a)
{
    QHostAddress host;
    host.setAddress(a.toString());
    return host;
}

} // namespace

AwgBackend::AwgBackend(QObject* parent) : AwgBackend(Setup{}, parent) {}

AwgBackend::AwgBackend(Setup setup, QObject* parent)
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::None, &OrvoService::appendDaemonLog, parent),
      timings(std::move(setup.timings)),
      adapter(setup.adapter ? setup.adapter() : std::make_unique<WintunAdapter>()),
      cryptoWorkers(setup.cryptoThreads >= 0 ? setup.cryptoThreads : OrvoWg::CryptoWorkers::suggested(3)),
      workerPolicy(setup.workerPolicy),
      transport(
          timings, [this](const QString& line) { appendLog(line); },
          [this] { return routes.physicalIfIndex(); }, std::move(setup.socket)),
      watchdog(*this, timings)
{
    using OrvoPlatform::WaitEvent;
    stopEvent = WaitEvent::create(WaitEvent::Reset::Manual);
    planeDeadEvent = WaitEvent::create(WaitEvent::Reset::Manual);
    appendLog(QStringLiteral("awg backend constructed (pid %1)").arg(QCoreApplication::applicationPid()));
    auto toLog = [this](const QString& line) { appendLog(line); };
    adapter->setLogCallback(toLog);
    routes.setLog(toLog);
    killSwitch.log = toLog;
    splitTunnel.log = toLog;
    engine.logCallback = [this](const char* line) {
        appendLog(QStringLiteral("wg: %1").arg(QString::fromLatin1(line)));
    };
    engine.lendWorkers(&cryptoWorkers, setup.parallelBytes);
}

AwgBackend::~AwgBackend()
{
    deactivate();
}

OrvoWg::Range AwgBackend::parseRange(const QString& text, uint32_t d)
{
    const OrvoWg::Range fallback{d, d};
    if (text.isEmpty()) return fallback;
    const QStringList parts = text.split(QLatin1Char('-'));
    bool ok = false;
    const qulonglong n = parts.at(0).toULongLong(&ok, 10);
    if (!ok) return fallback;
    if (parts.size() == 1) return {uint32_t(n), uint32_t(n)};
    const qulonglong m = parts.at(1).toULongLong(&ok, 10);
    if (!ok || m < n) return fallback;
    return {uint32_t(n), uint32_t(m)};
}

bool AwgBackend::buildEngineConfig(const OrvoProto::InterfaceConfig& p, OrvoWg::EngineConfig* c,
                                   QString* error)
{
    *c = OrvoWg::EngineConfig{};
    if (!decodeKey(p.privateKey, &c->privateKey)) {
        *error = QStringLiteral("bad privateKey encoding");
        return false;
    }
    if (!decodeKey(p.serverPublicKey, &c->peerPublicKey)) {
        *error = QStringLiteral("bad serverPublicKey encoding");
        return false;
    }
    // A preshared key that does not decode must not quietly turn into none.
    if (!p.serverPskKey.isEmpty() && !decodeKey(p.serverPskKey, &c->presharedKey)) {
        *error = QStringLiteral("bad serverPskKey encoding");
        return false;
    }
    c->persistentKeepalive = p.persistentKeepalive.isEmpty() ? 0 : p.persistentKeepalive.toUInt();
    OrvoWg::ObfParams& o = c->obf;
    o.H1 = parseRange(p.H1, 1);
    o.H2 = parseRange(p.H2, 2);
    o.H3 = parseRange(p.H3, 3);
    o.H4 = parseRange(p.H4, 4);
    o.Jc = p.Jc;
    o.Jmin = p.Jmin;
    o.Jmax = p.Jmax;
    o.S1 = p.S1;
    o.S2 = p.S2;
    o.S3 = p.S3;
    o.S4 = p.S4;
    o.I1 = p.I1.toStdString();
    o.I2 = p.I2.toStdString();
    o.I3 = p.I3.toStdString();
    o.I4 = p.I4.toStdString();
    o.I5 = p.I5.toStdString();
    if (!decodeHeaderKey(p.header_protection_key, &o.headerProtectionKey)) {
        *error = QStringLiteral("header_protection_key must be 64 hex chars");
        return false;
    }
    o.randomTrailers = p.random_trailers;
    o.contentPadding = p.content_padding_addition.isEmpty() ? OrvoWg::Range{0, 0}
                                                            : parseRange(p.content_padding_addition, 0);
    return true;
}

void AwgBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (active.load()) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    // A pump that rolled the last tunnel back may still be undoing it: let it
    // finish before a new socket and adapter exist that it would close.
    if (pumpThread.joinable()) pumpThread.join();
    ++generation;
    OrvoWg::EngineConfig engineConfig;
    QString error;
    if (!buildEngineConfig(config, &engineConfig, &error) || !openTransport(config, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        emit backendFailure(OrvoError::TunnelFailed);
        return;
    }
    const bool adapterUp = adapter->open(&error) &&
                           adapter->configureIpv4(withoutPrefix(config.deviceIpv4Address),
                                                  config.serverIpv4Gateway, config.deviceMTU, &error) &&
                           (config.deviceIpv6Address.isEmpty() ||
                            adapter->configureIpv6(config.deviceIpv6Address, config.deviceMTU, &error)) &&
                           adapter->startSession(&error);
    if (!adapterUp) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        transport.close();
        emit backendFailure(OrvoError::AdapterSetupFailed);
        return;
    }
    adapter->startOffloads();
    profile = config;
    sessionUp = false;
    hadSession = false;
    firstDatagramLogged = false;
    configureRejected = false;
    configuring = true;
    engine.configure(engineConfig);
    configuring = false;
    if (configureRejected) {
        // Undo at once instead of holding traffic until the leash runs out.
        failActivation();
        return;
    }
    resetForActivation();
    transport.startSending();
    pumpThread = std::thread([this] { pumpLoop(); });

    const SiteRouting sites = collectSiteRouting(profile, [this](const QString& line) { appendLog(line); });
    if (!engageNetwork(sites.v4, sites.geoApplied, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        failActivation();
        return;
    }
    applyOptionalNetworkAndMonitor(sites);
    appendLog(QStringLiteral("awg tunnel starting: %1:%2 — adapter %3")
                  .arg(profile.serverIpv4AddrIn)
                  .arg(profile.serverPort)
                  .arg(withoutPrefix(profile.deviceIpv4Address)));
}

bool AwgBackend::openTransport(const OrvoProto::InterfaceConfig& config, QString* error)
{
    return transport.resolve(config, error) && routes.captureDefaultRoute(transport.endpoint(), error) &&
           transport.open(error);
}

// The watchdog's probe fields were cleared by the undo that ended the last activation.
void AwgBackend::resetForActivation()
{
    stopEvent->reset();
    planeDeadEvent->reset();
    watchdogArmed = false;
    controlHandshakeRequest = false;
    active = true;
    lastPass = awgNowMs();
    leash = AwgLeashState{lastPass};
    handshakeHold = false;
    flowRebindsReported = -1;
}

bool AwgBackend::killSwitchSkipped() const
{
    return OrvoService::killSwitchDebugSkipped();
}

bool AwgBackend::engageNetwork(const QStringList& v4, bool geoApplied, QString* error)
{
    const int mode = profile.splitTunnelSitesMode;
    if (killSwitchSkipped()) {
        appendLog(QStringLiteral("kill-switch skipped (ORVO_DEBUG_NO_KILLSWITCH)"));
    } else if (profile.killSwitchEnabled) {
        const QStringList exceptions = (mode == 1 || geoApplied) ? v4 : QStringList();
        const OrvoPlatform::SocketAddress& server = transport.endpoint();
        if (!killSwitch.engage(adapter->luid(), endpointAddress(server), qFromBigEndian(server.port),
                               profile.killSwitchDnsExceptions, error, exceptions, mode == 2, false))
            return false;
        killSwitchEngaged = true;
    } else {
        appendLog(QStringLiteral("kill-switch disabled by settings"));
    }
    if (!routes.addServerHostRoute(transport.endpoint(), error)) return false;
    if (mode != 2) {
        if (!routes.addCatchAllRoutes(adapter->luid(), error)) return false;
        if (!profile.deviceIpv6Address.isEmpty() && !routes.addCatchAllRoutesV6(adapter->luid(), error))
            return false;
    }
    return true;
}

void AwgBackend::applyOptionalNetworkAndMonitor(const SiteRouting& sites)
{
    const auto toLog = [this](const QString& line) { appendLog(line); };
    applyOptionalNetwork(routes, splitTunnel, profile, adapter->luid(), sites,
                         !killSwitchSkipped() && profile.killSwitchEnabled, toLog);
    QString error;
    if (!routes.startRouteMonitor([this](quint32 index) { transport.repin(index); }, &error))
        toLog(QStringLiteral("warning: route monitor not started — %1").arg(error));
}

void AwgBackend::failActivation()
{
    active = false;
    stopEvent->set();
    if (pumpThread.joinable()) pumpThread.join();
    // After the join: a quick first session's queued `connected` must not follow the failure.
    ++generation;
    // The failure path may have armed the watchdog through a quick first session.
    watchdog.stop();
    transport.stopSending();
    transport.close();
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    killSwitchEngaged = false;
    killSwitch.disengage();
    splitTunnel.clear();
    adapter->close();
    sessionUp = false;
    emit backendFailure(OrvoError::TunnelFailed);
}

void AwgBackend::deactivate()
{
    const bool wasActive = active.exchange(false);
    stopEvent->set();
    if (pumpThread.joinable()) pumpThread.join();
    // After the join, so nothing the pump queued before it ended reaches consumers.
    ++generation;
    undoTunnel();
    if (!wasActive) appendLog(QStringLiteral("deactivate ignored: not active"));
    emit disconnected();
}

QJsonObject AwgBackend::status()
{
    const bool up = active.load();
    const bool connectedNow = up && engine.hasSession();
    QJsonObject o = baseStatus(connectedNow, up);
    if (!up) return o;
    const OrvoWg::EngineStats s = engine.stats();
    o.insert(StatusKey::Backend, QStringLiteral("awg"));
    o.insert(StatusKey::Server,
             transport.endpoint().isV6() ? profile.serverIpv6AddrIn : profile.serverIpv4AddrIn);
    o.insert(StatusKey::Pubkey, profile.serverPublicKey);
    o.insert(StatusKey::ProtectedInterface, routes.physicalDescription());
    o.insert(StatusKey::KillSwitch, killSwitchEngaged.load());
    o.insert(StatusKey::RxPackets, qint64(s.rxPackets));
    o.insert(StatusKey::TxPackets, qint64(s.txPackets));
    o.insert(StatusKey::RxBytes, qint64(s.rxBytes));
    o.insert(StatusKey::TxBytes, qint64(s.txBytes));
    return o;
}

void AwgBackend::postEvent(std::function<void()> emitter)
{
    const quint64 at = generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, at, emitter = std::move(emitter)] {
            if (generation.load() == at) emitter();
        },
        Qt::QueuedConnection);
}

// Everything after the pump: watchdog, sender, monitor, socket, routes (the
// DNS policy goes with the catch-all routes), kill switch, split rules, adapter.
void AwgBackend::undoTunnel()
{
    watchdog.stop();
    transport.stopSending();
    routes.stopRouteMonitor();
    transport.close();
    sessionUp = false;
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    routes.removeSiteRoutes();
    killSwitchEngaged = false;
    killSwitch.disengage();
    splitTunnel.clear();
    adapter->close();
}

bool AwgBackend::tunnelActive() const
{
    return active.load();
}

bool AwgBackend::hasSession() const
{
    return engine.hasSession();
}

bool AwgBackend::sendProbes(const QList<AwgHealthWatchdog::Probe>& probes)
{
    const quint64 droppedBefore = transport.dropped();
    for (const AwgHealthWatchdog::Probe& probe : probes)
        engine.sendPacket(probe.data(), probe.size());
    return transport.dropped() == droppedBefore;
}

quint64 AwgBackend::handshakeCount() const
{
    return engine.stats().handshakes;
}

void AwgBackend::requestHandshake()
{
    controlHandshakeRequest = true; // the pump starts it
}

bool AwgBackend::localNetworkUp() const
{
    return hasLocalNetwork(int(routes.physicalFamily()));
}

bool AwgBackend::planeDead()
{
    // Clear active first: the pump then tells a dead plane from a deactivation.
    if (!active.exchange(false)) return false;
    sessionUp = false;
    appendLog(QStringLiteral(
        "tunnel plane dead (3 unanswered probes) — rollback handed to the pump (anti-blackhole)"));
    planeDeadEvent->set();
    return true;
}

void AwgBackend::log(const QString& line)
{
    appendLog(line);
}
