// OpenVpnBackend: activation in its order, teardown, status and the log ring.
#include "service/backends/openvpn-backend.h"

#include "platform/child-process.h"
#include "platform/error-codes.h"
#include "platform/name-resolver.h"
#include "platform/paths.h"
#include "service/backends/tunnel-dns-probe.h"
#include "service/core/service-log.h"
#include "service/net/optional-network.h"
#include "service/net/site-routing.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QtEndian>

#include <cstring>

namespace StatusKey = OrvoProto::StatusKey;

using OrvoPlatform::SocketAddress;

namespace {

QString hostOf(const OrvoProto::InterfaceConfig& p)
{
    QString host = p.serverIpv4AddrIn;
    // IPv6 is taken when the machine has global IPv6 or when the profile has no IPv4 address. With
    // both addresses and no global IPv6, the IPv4 one stays.
    if (!p.serverIpv6AddrIn.isEmpty() && (hasGlobalIpv6() || p.serverIpv4AddrIn.isEmpty()))
        host = p.serverIpv6AddrIn;
    // Brackets belong to the address-with-port notation; the resolver and the openvpn
    // configuration get the bare host.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}

int endpointPort(const OrvoProto::InterfaceConfig& p)
{
    // A port of zero or below counts as not set and falls back to 1194 for direct UDP or 443 for
    // the Reality transport.
    if (OpenVpnBackend::isUdpDirect(p)) return p.ovpnServerPort > 0 ? p.ovpnServerPort : 1194;
    return p.xrayServerPort > 0 ? p.xrayServerPort : 443;
}

QHostAddress hostAddress(const SocketAddress& a)
{
    return QHostAddress(a.toString());
}

} // namespace

OpenVpnBackend::OpenVpnBackend(QObject* parent)
    // The ring of 512 bare lines, each copied to the service log (time stamp, roll-over).
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::None, &OrvoService::appendDaemonLog, parent)
{
    auto toLog = [this](const QString& line) { appendLog(line); };
    routes.setLog(toLog);
    killSwitch.log = toLog;
    splitTunnel.log = toLog;
    xrayHostProgram = OrvoPlatform::applicationDir() + QStringLiteral("/orvo-xrayhost");
}

OpenVpnBackend::~OpenVpnBackend()
{
    // Also right for a backend that never started, since each teardown step does nothing when
    // there is nothing to undo. Virtual dispatch in a destructor stops at this class, so this
    // deactivate is the one that runs.
    deactivate();
}

bool OpenVpnBackend::isUdpDirect(const OrvoProto::InterfaceConfig& p)
{
    // Any other value, an empty one included, selects the Reality transport through the xray host.
    return p.ovpnTransport == QLatin1String("udp");
}

// A flat start-up that logs each step; every failure undoes what came before.
void OpenVpnBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (active.load()) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    stopWatchdog(); // one that cleaned up the last session has ended
    profile = config;
    QString error;
    // The configuration is checked before anything is started or written.
    if (!resolveEndpoint(&error) || !buildOvpnConfig(profile, serverHost, &ovpnText, &error)) {
        // No program has been started at this point, so there is nothing to stop.
        failStart(error, false);
        return;
    }
    // startTransport has already logged and signalled its failure through failStart; doing it here
    // again would emit backendFailure twice.
    if (!startTransport(&error)) return;
    // Captured before engageNetwork adds the catch-all routes, while the default route still leads
    // out of the physical interface. A failure is only a warning here; addServerHostRoute can
    // still end the start.
    if (!routes.captureDefaultRoute(serverEndpoint, &error))
        appendLog(QStringLiteral("warning: physical capture failed — %1").arg(error));
    const auto toLog = [this](const QString& line) { appendLog(line); };
    const SiteRouting sites = collectSiteRouting(profile, toLog);
    if (!engageNetwork(sites, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        {
            // The lock ends with this block, before backendFailure is emitted, so a directly
            // connected slot can call deactivate without meeting a mutex its own thread holds.
            std::lock_guard<std::mutex> lock(teardownMutex);
            teardownLocked();
        }
        emit backendFailure(OrvoError::TunnelFailed);
        return;
    }
    applyOptionalNetwork(routes, splitTunnel, profile, adapterLuid, sites, profile.killSwitchEnabled, toLog);
    runDnsProbe();
    goLive();
}

bool OpenVpnBackend::resolveEndpoint(QString* error)
{
    // Cleared first, so a failed look-up does not leave the endpoint of an earlier session marked
    // as resolved.
    endpointResolved = false;
    const QString host = hostOf(profile);
    if (host.isEmpty()) {
        *error = QStringLiteral("config has no server address (v4/v6)");
        return false;
    }
    // Only an IPv6 literal contains a colon, so a host name is looked up as IPv4 even when it came
    // from the IPv6 field.
    const bool v6 = host.contains(QLatin1Char(':'));
    QList<SocketAddress> found;
    if (!OrvoPlatform::NameResolver::resolve(host, v6 ? OrvoPlatform::FamilyV6 : OrvoPlatform::FamilyV4,
                                             &found)
             .ok() ||
        found.isEmpty()) {
        *error = QStringLiteral("cannot resolve server %1").arg(host);
        return false;
    }
    const int port = endpointPort(profile);
    serverEndpoint = found.first();
    // The port is stored in network order, so 443 (0x01BB) lies in memory as 01 BB. Readers such
    // as engageNetwork and tunnelPermits convert it back with qFromBigEndian.
    serverEndpoint.port = qToBigEndian(quint16(port));
    serverHost = host;
    endpointResolved = true;
    appendLog(QStringLiteral("transport endpoint: %1 %2:%3 (%4)")
                  .arg(v6 ? QStringLiteral("v6") : QStringLiteral("v4"), host)
                  .arg(port)
                  .arg(isUdpDirect(profile) ? QStringLiteral("udp direct") : QStringLiteral("tcp reality")));
    return true;
}

// The xray host (Reality only), the adapter, openvpn and the wait for both.
bool OpenVpnBackend::startTransport(QString* error)
{
    if (!isUdpDirect(profile) && !startXrayHost(error)) {
        failStart(*error, false);
        return false;
    }
    // The chain stops at the first step that fails, which leaves its own text in error. The order
    // matters: openvpn attaches to the adapter by name, so the adapter must exist before openvpn
    // starts, and adapterLuid is only filled by the last step.
    if (!ensureAdapter(error) || !startOpenVpn(error) || !waitForInitComplete(error) ||
        !waitForAdapter(&adapterLuid, error)) {
        failStart(*error, true);
        return false;
    }
    return true;
}

void OpenVpnBackend::failStart(const QString& error, bool stopPrograms)
{
    appendLog(QStringLiteral("activate failed: %1").arg(error));
    // Routes and kill switch are not undone here, because a start that fails this early has not
    // reached engageNetwork. The programs stop in the same order as in teardownLocked.
    if (stopPrograms) {
        std::lock_guard<std::mutex> lock(teardownMutex);
        stopOpenVpn();
        stopXrayHost();
    }
    emit backendFailure(OrvoError::TunnelFailed);
}

// Kill switch, IPv6 catch-alls, server host route and IPv4 catch-alls; the
// first error that stopped them.
bool OpenVpnBackend::engageNetwork(const SiteRouting& s, QString* error)
{
    const int mode = profile.splitTunnelSitesMode;
    QString killSwitchError;
    bool killSwitchOk = true;
    if (profile.killSwitchEnabled) {
        // The site list becomes kill switch exceptions only in mode 1 or when geoApplied is set;
        // otherwise the switch gets an empty list.
        const QStringList exceptions = (mode == 1 || s.geoApplied) ? s.v4 : QStringList();
        killSwitchOk = killSwitch.engage(adapterLuid, hostAddress(serverEndpoint),
                                         qFromBigEndian(serverEndpoint.port), profile.killSwitchDnsExceptions,
                                         &killSwitchError, exceptions, mode == 2, false);
    } else {
        appendLog(QStringLiteral("kill-switch disabled by settings"));
    }
    QString v6Error;
    // Runs even when the kill switch failed, with an error text of its own, so the kill switch's
    // message is the one reported. A failure here is held back until the IPv4 routes are in place.
    const bool v6Ok = runIpv6Step(&v6Error);
    if (!killSwitchOk) {
        *error = killSwitchError;
        return false;
    }
    // Must come before the catch-all routes. They would otherwise also match the server's address
    // and send the tunnel's own packets back into the tunnel.
    if (!routes.addServerHostRoute(serverEndpoint, error)) return false;
    // Mode 2 adds no catch-alls, so the default path stays as it was. v6Ok needs no check here,
    // since runIpv6Step returns true at once in this mode.
    if (mode == 2) return true;
    if (!routes.addCatchAllRoutes(adapterLuid, error)) return false;
    if (!v6Ok) *error = v6Error;
    return v6Ok;
}

// The address comes from the server (ifconfig-ipv6); true when not needed.
bool OpenVpnBackend::runIpv6Step(QString* error)
{
    if (profile.splitTunnelSitesMode == 2 || profile.deviceIpv6Address.isEmpty()) return true;
    if (!waitForAdapterIpv6(adapterLuid)) {
        *error = QStringLiteral("no IPv6 address on ORVO-OVPN after connect (server pushes ifconfig-ipv6?)");
        return false;
    }
    // The two halves together cover all of IPv6, and with a prefix length of 1 each is more
    // specific than ::/0, so they win over an existing default route without replacing it.
    if (!routes.addCatchAllRoutesV6(adapterLuid, error)) return false;
    appendLog(QStringLiteral("IPv6 catch-alls applied (::/1 + 8000::/1)"));
    return true;
}

void OpenVpnBackend::runDnsProbe()
{
    SocketAddress dns;
    quint32 local = 0;
    // An empty or non-IPv4 DNS server, or an adapter without an IPv4 address, skips the probe
    // silently. Its outcome is only logged and never fails the activation.
    if (!SocketAddress::parseV4(profile.primaryDnsServer.trimmed(), &dns) ||
        !TunnelDnsProbe::firstIpv4OfInterface(adapterLuid, &local))
        return;
    quint32 server = 0;
    // Copied byte for byte, so the address keeps the order in which SocketAddress holds it.
    std::memcpy(&server, dns.bytes.data(), sizeof server);
    constexpr int kLimitMs = 6000;
    // Starts at 0 so that a failed probe can be told apart: non-zero means it could not start,
    // zero means no answer came in time.
    quint32 socketError = 0;
    QElapsedTimer t;
    t.start();
    if (TunnelDnsProbe::probe(local, server, kLimitMs, &socketError))
        appendLog(QStringLiteral("tunnel DNS answered in %1 ms - look-ups work from the first second")
                      .arg(t.elapsed()));
    else if (socketError != 0)
        appendLog(
            QStringLiteral("warning: the DNS probe could not start from the tunnel's address (socket error "
                           "%1) - look-ups may fail")
                .arg(socketError));
    else
        appendLog(QStringLiteral(
                      "warning: the tunnel DNS did not answer within %1 ms - look-ups fail until it does")
                      .arg(kLimitMs));
}

void OpenVpnBackend::goLive()
{
    // Set before connected is emitted, so a slot that asks for status() at once already sees the
    // tunnel as up.
    active = true;
    if (isUdpDirect(profile))
        appendLog(QStringLiteral("openvpn tunnel active: server %1 — udp direct :%2")
                      .arg(serverHost)
                      .arg(profile.ovpnServerPort));
    else
        appendLog(QStringLiteral("openvpn tunnel active: server %1 — reality transport :%2, dokodemo :%3")
                      .arg(serverHost)
                      .arg(profile.xrayServerPort)
                      .arg(profile.ovpnLocalPort));
    emit connected(profile.serverIpv4AddrIn);
    startWatchdog();
}

// Each item does nothing when there is nothing to undo.
void OpenVpnBackend::teardownLocked()
{
    // The caller holds teardownMutex. The kill switch goes after the routes, so it still filters
    // while traffic falls back to the physical path, and adapterLuid is cleared last, once nothing
    // here refers to the adapter.
    routes.stopRouteMonitor();
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    routes.removeSiteRoutes();
    splitTunnel.clear();
    killSwitch.disengage();
    stopOpenVpn();
    stopXrayHost();
    adapterLuid = 0;
}

void OpenVpnBackend::deactivate()
{
    // Cleared before waiting for the lock, so status() and tunnelPermits() report the tunnel as
    // down while the teardown is still running.
    active = false;
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        teardownLocked();
        emit disconnected();
    }
    // Called only after teardownMutex is released, so the watchdog is not waited for with that
    // lock held.
    stopWatchdog();
}

// openvpn's own socket is not marked: the server endpoint lets it out.
TunnelPermits OpenVpnBackend::tunnelPermits()
{
    // Empty permits mean there is no live tunnel with an engaged kill switch to describe.
    if (!active.load() || !killSwitch.isEngaged()) return {};
    return {adapterLuid, serverEndpoint.toString(), qFromBigEndian(serverEndpoint.port), false};
}

QJsonObject OpenVpnBackend::status()
{
    // Read once, so the base status and the extra fields agree even if deactivate runs in between.
    const bool up = active.load();
    QJsonObject o = baseStatus(up, false);
    if (!up) return o;
    o.insert(StatusKey::Backend, QStringLiteral("openvpn"));
    o.insert(StatusKey::Server, profile.serverIpv4AddrIn);
    return o;
}

qint64 OpenVpnBackend::openVpnPid() const
{
    // teardownLocked and failStart stop openvpn under this same mutex, so the process object
    // cannot go away between the test and the pid() call. The result is 0 when there is no
    // process.
    std::lock_guard<std::mutex> lock(teardownMutex);
    return openvpn ? openvpn->pid() : 0;
}
