// XrayBackend: activation in its order, the teardown paths, status and the log ring.
#include "service/backends/xray-backend.h"

#include "platform/child-process.h"
#include "platform/error-codes.h"
#include "platform/name-resolver.h"
#include "platform/netlink-addresses.h"
#include "service/backends/tunnel-dns-probe.h"
#include "service/backends/xray-client-config.h"
#include "service/backends/xray-output-log.h"
#include "service/backends/xray-probes.h"
#include "service/core/service-log.h"
#include "service/net/optional-network.h"
#include "service/net/site-routing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QtEndian>

#include <cstring>

namespace StatusKey = OrvoProto::StatusKey;

using OrvoPlatform::NetLuid;
using OrvoPlatform::SocketAddress;

namespace {

QString withoutBrackets(const QString& text)
{
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        return text.mid(1, text.size() - 2);
    return text;
}

quint32 networkOrderV4(const SocketAddress& a)
{
    quint32 value = 0;
    std::memcpy(&value, a.bytes.data(), 4);
    return value;
}

} // namespace

XrayBackend::XrayBackend(QObject* parent) : XrayBackend(Setup{}, parent) {}

XrayBackend::XrayBackend(Setup setup, QObject* parent)
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::None, &OrvoService::appendDaemonLog, parent),
      timings(setup.timings), programFolder(setup.programFolder)
{
    auto toLog = [this](const QString& line) { appendLog(line); };
    routes.setLog(toLog);
    killSwitch.log = toLog;
    splitTunnel.log = toLog;
}

XrayBackend::~XrayBackend()
{
    active = false;
    stopWatchdog();
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        teardownLocked();
    }
    exitWatcher.join();
    emit disconnected();
}

QString XrayBackend::serverHost(const OrvoProto::InterfaceConfig& p, bool globalIpv6)
{
    QString text = p.xrayServerAddress;
    if (text.isEmpty()) {
        text = p.serverIpv4AddrIn;
        if (!p.serverIpv6AddrIn.isEmpty() && (globalIpv6 || p.serverIpv4AddrIn.isEmpty()))
            text = p.serverIpv6AddrIn;
    }
    return withoutBrackets(text);
}

QString XrayBackend::serverName(const OrvoProto::InterfaceConfig& p)
{
    return p.xrayServerAddress.isEmpty() ? p.serverIpv4AddrIn : p.xrayServerAddress;
}

QString XrayBackend::writeClientConfig() const
{
    return XrayClientConfig::text(profile, host);
}

quint16 XrayBackend::socksPort() const
{
    return quint16(profile.xraySocksPort);
}

int XrayBackend::probeLimit(int normalMs) const
{
    return profile.fastHandshake > 0 ? timings.fastProbeMs : normalMs;
}

bool XrayBackend::killSwitchSkipped() const
{
    return !qEnvironmentVariable("ORVO_NO_KILLSWITCH").isEmpty();
}

void XrayBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (active.load()) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    retireEarlierTunnel();
    profile = config;
    if (!bringUpPlane()) return;
    if (profile.proxyOnly) {
        finishProxyOnly();
        return;
    }
    if (!bringUpTunnel()) return;
    runDnsProbe();
    active = true;
    appendLog(QStringLiteral("xray tunnel active: %1:%2 — tun2socks ORVO adapter, socks :%3")
                  .arg(serverName(profile))
                  .arg(profile.xrayServerPort)
                  .arg(socksPort()));
    // The user's id is a credential, and this event reaches every local client
    // of the control pipe: the server is named instead.
    emit connected(serverName(profile));
    startGuards();
}

bool XrayBackend::resolveEndpoint(const OrvoProto::InterfaceConfig& p, QString* error)
{
    endpointResolved = false;
    const QString name = serverHost(p, hasGlobalIpv6());
    if (name.isEmpty()) {
        *error = QStringLiteral("config has no xray server address (v4/v6)");
        return false;
    }
    const bool v6 = name.contains(QLatin1Char(':'));
    const int port = p.xrayServerPort < 1 ? 443 : p.xrayServerPort;
    QList<SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(name, v6 ? OrvoPlatform::FamilyV6 : OrvoPlatform::FamilyV4,
                                             &found)
             .ok() ||
        found.isEmpty()) {
        *error = QStringLiteral("cannot resolve xray server %1").arg(name);
        return false;
    }
    endpoint = found.first();
    endpoint.port = qToBigEndian(quint16(port));
    host = name;
    endpointResolved = true;
    appendLog(QStringLiteral("transport endpoint: %1 %2:%3").arg(v6 ? "v6" : "v4", name).arg(port));
    return true;
}

// Steps before any network change: the endpoint, the programs, the inbound
// and a probe through it. On failure the programs are stopped and 701 sent.
bool XrayBackend::bringUpPlane()
{
    QString error;
    const bool started = resolveEndpoint(profile, &error) && XrayProbes::checkPortFree(socksPort(), &error) &&
                         startXrayHost(&error) && (profile.proxyOnly || startTun2socks(&error)) &&
                         waitForInbound(&error);
    if (!started) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
    } else if (!XrayProbes::probeEndToEnd(socksPort(), probeLimit(timings.probeMs), &error)) {
        appendLog(QStringLiteral("activate failed (pre-route probe): %1").arg(error));
    } else {
        planeProven = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        stopProgramsLocked();
    }
    emit backendFailure(OrvoError::TunnelFailed);
    return false;
}

void XrayBackend::finishProxyOnly()
{
    active = true;
    appendLog(QStringLiteral("xray proxy-only active: %1:%2 — socks :%3 (no TUN)")
                  .arg(serverName(profile))
                  .arg(profile.xrayServerPort)
                  .arg(socksPort()));
    emit connected(serverName(profile));
    startGuards();
}

// The adapter, the network around it and the host restart; false after the
// failure was logged, undone and reported.
bool XrayBackend::bringUpTunnel()
{
    QString error;
    NetLuid luid = 0;
    if (!waitForAdapter(&luid, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        {
            std::lock_guard<std::mutex> lock(teardownMutex);
            stopProgramsLocked();
        }
        emit backendFailure(OrvoError::TunnelFailed);
        return false;
    }
    adapterLuid = luid;
    setAdapterIpv6();
    if (!routes.captureDefaultRoute(endpoint, &error))
        appendLog(QStringLiteral("warning: physical capture failed — %1").arg(error));
    const auto toLog = [this](const QString& line) { appendLog(line); };
    const SiteRouting sites = collectSiteRouting(profile, toLog);
    if (!routeTunnel(sites.v4, sites.geoApplied, &error)) {
        failTunnel(QStringLiteral("activate failed: %1").arg(error));
        return false;
    }
    applyOptionalNetwork(routes, splitTunnel, profile, adapterLuid.load(), sites,
                         !killSwitchSkipped() && profile.killSwitchEnabled, toLog);
    if (!restartHost(&error)) {
        failTunnel(QStringLiteral("activate failed (host restart): %1").arg(error));
        return false;
    }
    return true;
}

void XrayBackend::setAdapterIpv6()
{
    if (profile.deviceIpv6Address.isEmpty()) return;
    const QString text = profile.deviceIpv6Address.section(QLatin1Char('/'), 0, 0);
    OrvoPlatform::UnicastAddressRow row;
    row.interfaceLuid = adapterLuid.load();
    row.onLinkPrefixLength = 128;
    const int exit = OrvoPlatform::SocketAddress::parseV6(text, &row.address) &&
                             OrvoPlatform::NetlinkAddresses::add(row) == OrvoError::Success
                         ? 0
                         : 1;
    appendLog(
        QStringLiteral("adapter v6 address %1 set (netsh exit %2)").arg(profile.deviceIpv6Address).arg(exit));
}

// True when engaged, skipped by the environment or off by the settings.
bool XrayBackend::engageKillSwitch(const QStringList& v4, bool geoApplied, QString* error)
{
    if (killSwitchSkipped()) {
        appendLog(QStringLiteral("kill-switch skipped (ORVO_NO_KILLSWITCH)"));
        return true;
    }
    if (!profile.killSwitchEnabled) {
        appendLog(QStringLiteral("kill-switch disabled by settings"));
        return true;
    }
    const int mode = profile.splitTunnelSitesMode;
    const QStringList exceptions = (mode == 1 || geoApplied) ? v4 : QStringList();
    return killSwitch.engage(adapterLuid.load(), QHostAddress(endpoint.toString()),
                             qFromBigEndian(endpoint.port), profile.killSwitchDnsExceptions, error,
                             exceptions, mode == 2, false);
}

// The kill switch, the IPv6 catch-alls, the server host route and the IPv4
// catch-alls; the first error wins in that order.
bool XrayBackend::routeTunnel(const QStringList& v4, bool geoApplied, QString* error)
{
    const int mode = profile.splitTunnelSitesMode;
    const NetLuid luid = adapterLuid.load();
    QString killError, v6Error;
    const bool killSwitchOk = engageKillSwitch(v4, geoApplied, &killError);
    bool v6Ok = true;
    if (mode != 2 && !profile.deviceIpv6Address.isEmpty()) {
        if (!waitForAdapterIpv6(luid)) {
            v6Ok = false;
            v6Error = QStringLiteral("no IPv6 address on ORVO after tun-post-up (netsh v6 add failed?)");
        } else if (!routes.addCatchAllRoutesV6(luid, &v6Error)) {
            v6Ok = false;
        } else {
            appendLog(QStringLiteral("IPv6 catch-alls applied (::/1 + 8000::/1)"));
        }
    }
    if (!killSwitchOk) return (*error = killError), false;
    if (!v6Ok) return (*error = v6Error), false;
    if (!routes.addServerHostRoute(endpoint, error)) return false;
    return mode == 2 || routes.addCatchAllRoutes(luid, error);
}

// The host again, now with the captured physical interface, and a probe
// through the finished routes.
bool XrayBackend::restartHost(QString* error)
{
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        stopXrayHostLocked();
    }
    return startXrayHost(error) && waitForInbound(error) &&
           XrayProbes::probeEndToEnd(socksPort(), probeLimit(timings.restartProbeMs), error);
}

void XrayBackend::failTunnel(const QString& line)
{
    appendLog(line);
    planeProven = false;
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        teardownLocked();
    }
    adapterLuid = 0;
    emit backendFailure(OrvoError::TunnelFailed);
}

void XrayBackend::runDnsProbe()
{
    const QString dns = profile.primaryDnsServer.trimmed();
    SocketAddress server, local;
    if (!SocketAddress::parseV4(dns, &server) ||
        !SocketAddress::parseV4(QLatin1String(kAdapterAddress), &local))
        return;
    quint32 socketError = 0;
    QElapsedTimer t;
    t.start();
    const bool answered = TunnelDnsProbe::probe(networkOrderV4(local), networkOrderV4(server),
                                                timings.dnsProbeMs, &socketError);
    if (answered)
        appendLog(QStringLiteral("tunnel DNS answered in %1 ms - look-ups work from the first second")
                      .arg(t.elapsed()));
    else if (socketError != 0)
        appendLog(QStringLiteral(
                      "warning: the DNS probe could not start from %1 (socket error %2) - look-ups may fail")
                      .arg(QLatin1String(kAdapterAddress))
                      .arg(socketError));
    else
        appendLog(QStringLiteral(
                      "warning: the tunnel DNS did not answer within %1 ms - look-ups fail until it does")
                      .arg(t.elapsed()));
}

void XrayBackend::startGuards()
{
    const quint16 port = socksPort();
    const int endpointFamily = endpoint.family;
    auto probe = [port](int limitMs, QString* error) {
        return XrayProbes::probeEndToEnd(port, limitMs, error);
    };
    auto localNetwork = [this, endpointFamily] {
        const int captured = routes.isCaptured() ? int(routes.physicalFamily()) : 0;
        return hasLocalNetwork(XrayHealthWatchdog::localNetworkFamily(captured, endpointFamily));
    };
    XrayGuardOwner& owner = *this;
    auto dog = std::make_unique<XrayHealthWatchdog>(owner, probe, localNetwork, timings.watchdog);
    if (!dog->start()) appendLog(QStringLiteral("warning: health watchdog not started"));
    {
        std::lock_guard<std::mutex> lock(guardMutex);
        watchdog = std::move(dog);
    }
    if (profile.proxyOnly) return;
    std::lock_guard<std::mutex> lock(teardownMutex);
    if (tun2socks && !exitWatcher.start(owner, tun2socks->exitHandle()))
        appendLog(QStringLiteral("warning: tun2socks death watcher not started"));
}

// Everything of a tunnel in reverse order of activation; each step does
// nothing when there is nothing to undo.
void XrayBackend::teardownLocked()
{
    routes.stopRouteMonitor();
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    routes.removeSiteRoutes();
    splitTunnel.clear();
    killSwitch.disengage();
    stopTun2socksLocked();
    stopXrayHostLocked();
}

void XrayBackend::stopWatchdog()
{
    std::unique_ptr<XrayHealthWatchdog> dog;
    {
        std::lock_guard<std::mutex> lock(guardMutex);
        dog = std::move(watchdog);
    }
    dog.reset(); // ends its wait and joins it
}

void XrayBackend::retireEarlierTunnel()
{
    stopWatchdog();
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        stopProgramsLocked(); // the host and site routes a dead tun2socks left
        routes.removeSiteRoutes();
    }
    exitWatcher.join();
    planeProven = false;
    adapterLuid = 0;
}

void XrayBackend::deactivate()
{
    active = false;
    stopWatchdog();
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        routes.stopRouteMonitor();
        planeProven = false;
        adapterLuid = 0;
        teardownLocked();
    }
    exitWatcher.join();
    emit disconnected();
}

bool XrayBackend::guardActive() const
{
    return active.load();
}

bool XrayBackend::claimTeardown()
{
    return active.exchange(false);
}

void XrayBackend::guardLog(const QString& line)
{
    appendLog(line);
}

// On the watchdog's thread, whose loop ends after this returns.
void XrayBackend::healthCleanup()
{
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        planeProven = false;
        teardownLocked();
    }
    emit backendFailure(OrvoError::TunnelFailed);
    emit disconnected();
}

// On the death watcher's thread. The host and the site routes stay for the
// next deactivate (or activate).
void XrayBackend::tun2socksCleanup()
{
    stopWatchdog();
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        planeProven = false;
        routes.stopRouteMonitor();
        routes.removeCatchAllRoutes();
        routes.removeServerHostRoute();
        splitTunnel.clear();
        killSwitch.disengage();
        disableOrphanAdapter();
    }
    emit backendFailure(OrvoError::TunnelFailed);
    emit disconnected();
}

// The adapter, and the server endpoint for the host's flows that began
// before a second switch came (its sockets are marked, new ones pass anyway).
TunnelPermits XrayBackend::tunnelPermits()
{
    if (!active.load() || !killSwitch.isEngaged()) return {};
    return {adapterLuid.load(), endpoint.toString(), qFromBigEndian(endpoint.port), false};
}

QJsonObject XrayBackend::status()
{
    const bool up = active.load();
    const bool connectedNow = up && planeProven.load();
    QJsonObject o = baseStatus(connectedNow, up);
    if (!up) return o;
    o.insert(StatusKey::Backend, QStringLiteral("xray"));
    o.insert(StatusKey::Server, serverName(profile));
    if (!connectedNow) return o;
    const NetLuid luid = adapterLuid.load();
    quint32 index = 0;
    OrvoPlatform::LinkInfo link;
    if (luid != 0) {
        if (OrvoPlatform::NetlinkLinks::luidToIndex(luid, &index) == 0 &&
            OrvoPlatform::NetlinkLinks::find(index, &link) == 0) {
            o.insert(StatusKey::RxBytes, double(link.inOctets));
            o.insert(StatusKey::TxBytes, double(link.outOctets));
        }
        return o;
    }
    QFile file(dataPath("xray-stats.json"));
    if (!file.open(QIODevice::ReadOnly)) return o;
    const QJsonObject stats = QJsonDocument::fromJson(file.readAll()).object();
    for (const QLatin1String key : {StatusKey::RxBytes, StatusKey::TxBytes})
        if (stats.value(key).isDouble()) o.insert(key, stats.value(key));
    return o;
}
