// IpsecBackend: construction, activation, teardown, status and the log ring.
#include "service/backends/ipsec-backend.h"

#include "platform/error-codes.h"
#include "platform/ipsec-errors.h"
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

namespace {

QHostAddress hostAddressOf(const OrvoPlatform::SocketAddress& a)
{
    return QHostAddress(a.toString());
}

// One part of an inet_addr text: decimal, octal with a leading 0, hex with 0x.
bool parsePart(const QString& part, quint64* value)
{
    if (part.isEmpty()) return false;
    int base = 10;
    QString digits = part;
    if (part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = part.mid(2);
        if (digits.isEmpty()) digits = QStringLiteral("0"); // "0x" alone reads as 0, as inet_addr does
    } else if (part.size() > 1 && part.startsWith(QLatin1Char('0'))) {
        // A lone "0" stays decimal because of the size test above. "010" reads as 8, and "08"
        // fails, as 8 is no octal digit.
        base = 8;
        digits = part.mid(1);
    }
    // toULongLong by itself takes signs and surrounding spaces, so "+1" or " 1" must be stopped
    // here.
    for (QChar c : digits)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f) return false;
    bool ok = false;
    *value = digits.toULongLong(&ok, base);
    return ok && *value <= 0xFFFFFFFFull;
}

} // namespace

IpsecBackend::IpsecBackend(QObject* parent)
    : IpsecBackend(std::make_unique<OrvoPlatform::IpsecDialer>(), {}, parent)
{
}

IpsecBackend::IpsecBackend(std::unique_ptr<OrvoPlatform::IpsecDialer> d, const QString& folder,
                           QObject* parent)
    // "<ISO date-time with ms> <text>" into the ring of 500 lines, and
    // "[ipsec] <text>" into the service log file; cleaning leaves no line.
    : LoggingBackend(
          kLogLines, LogRing::Stamp::DateTimeMs,
          [](const QString& text) { OrvoService::appendDaemonLog(QStringLiteral("[ipsec] ") + text); },
          parent, CleanNote::Silent),
      dialer(std::move(d)),
      caStore(folder.isEmpty() ? OrvoPlatform::programDataDir() + QStringLiteral("/ipsec") : folder),
      entryName(QLatin1String(kEntryName))
{
    auto toLog = [this](const QString& line) { appendLog(line); };
    routes.setLog(toLog);
    killSwitch.log = toLog;
    sweepEarlierRun();
}

IpsecBackend::~IpsecBackend()
{
    // A connection can exist without `running` being set, and it has to be taken down too.
    if (running.load() || connection) deactivate();
    stopSessionWatch();
}

// A daemon that crashed left its CA certificates and its dial's files; its
// charon died with it (parent-death signal).
void IpsecBackend::sweepEarlierRun()
{
    dialer->sweep();
    const QStringList removed = caStore.removeAdded();
    if (!removed.isEmpty())
        appendLog(
            QStringLiteral("removed %1 IKEv2 CA certificate(s) left by an earlier run").arg(removed.size()));
}

// Reads one to four parts, the last filling all the bytes the others leave. "192.168.257" has
// three, so the last may reach 0xFFFF: 192 << 24 | 168 << 16 | 257 is 192.168.1.1. "10.1" gives
// 10.0.0.1.
bool IpsecBackend::parseInetAddr(const QString& text, quint32* address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 4) return false;
    quint64 v[4] = {};
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!parsePart(parts[i], &v[i])) return false;
    // Never 0: split returns one empty part even for empty text, and parsePart refuses that.
    const qsizetype n = parts.size();
    for (qsizetype i = 0; i + 1 < n; ++i)
        if (v[i] > 0xFF) return false;
    // Indexed by the number of parts less one: a single part may fill 32 bits, four leave 8 for
    // the last.
    static const quint64 lastMax[4] = {0xFFFFFFFFull, 0xFFFFFFull, 0xFFFFull, 0xFFull};
    if (v[n - 1] > lastMax[n - 1]) return false;
    quint64 result = v[n - 1];
    for (qsizetype i = 0; i + 1 < n; ++i)
        result |= v[i] << (24 - 8 * i);
    if (result == 0xFFFFFFFFull) return false; // INADDR_NONE
    *address = quint32(result);
    return true;
}

bool IpsecBackend::checkServerAddress(const OrvoProto::InterfaceConfig& config, QString* error)
{
    // Cleared first, so every early return leaves the endpoint marked invalid.
    serverValid = false;
    const QString text = config.serverIpv4AddrIn;
    if (text.isEmpty()) {
        *error = QStringLiteral("config has no ipsec server address");
        return false;
    }
    quint32 address = 0;
    if (!parseInetAddr(text, &address)) {
        *error = QStringLiteral("ipsec server address is not a v4 literal");
        return false;
    }
    serverEndpoint = OrvoPlatform::SocketAddress{};
    serverEndpoint.family = OrvoPlatform::FamilyV4;
    serverEndpoint.port = qToBigEndian(kIkePort);
    for (int i = 0; i < 4; ++i)
        serverEndpoint.bytes[size_t(i)] = quint8(address >> (24 - 8 * i));
    serverValid = true;
    serverAddress = text;
    return true;
}

// Order matters: the default route is captured before the tunnel exists, the tunnel is up before
// routes and kill switch refer to its interface, and `running` is set only after all that, so a
// failed attempt never reports itself as active. Each failure that ends the call emits
// backendFailure once.
void IpsecBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    if (running.load()) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    stopSessionWatch(); // a watch that rolled the last session back has ended or ends now
    profile = config;
    QString error;
    if (!checkServerAddress(profile, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        emit backendFailure(OrvoError::TunnelFailed);
        return;
    }
    if (!routes.captureDefaultRoute(serverEndpoint, &error))
        appendLog(QStringLiteral("warning: physical capture failed — %1").arg(error));
    caCertificate = profile.ipsecCaCert;
    if (!bringUpTunnel(&error)) {
        failActivation(error);
        return;
    }
    // routeTunnel has already undone its work and reported the failure, so failActivation must not
    // run as well.
    if (!routeTunnel()) return;
    runDnsProbe();
    running = true;
    tunnelUp = true;
    appendLog(QStringLiteral("ipsec tunnel active: %1 — IKEv2/EAP WAN miniport").arg(serverAddress));
    emit connected(profile.ipsecUser);
    startSessionWatch();
}

// The CA, the entry, the dial and the miniport.
bool IpsecBackend::bringUpTunnel(QString* error)
{
    // Evaluated left to right and stops at the first failure, so nothing is dialled without the CA
    // and the entry.
    if (!installCa(profile, error) || !createVpnEntry(profile, error) || !dial(profile, error)) return false;
    const quint64 luid = waitForMiniport(error);
    // 0 means no interface was found. The dial has succeeded by then, so it is hung up here; the
    // caller's failActivation removes the CA.
    if (luid == 0) {
        hangUp();
        return false;
    }
    tunnelLuid = luid;
    luidValid = true;
    return true;
}

// A failed activation leaves no trust behind: the CA goes with it.
void IpsecBackend::failActivation(const QString& error)
{
    appendLog(QStringLiteral("activate failed: %1").arg(error));
    removeCa();
    emit backendFailure(OrvoError::TunnelFailed);
}

// Sites, geo routing, kill switch, catch-all routes and the optional steps;
// false after reporting a failure of the catch-all routes.
bool IpsecBackend::routeTunnel()
{
    const auto toLog = [this](const QString& line) { appendLog(line); };
    const SiteRouting sites = collectSiteRouting(profile, toLog);
    QString killError, error;
    // Engaged before the catch-all routes go in. A failure is only logged further down, while a
    // failure of those routes ends the activation.
    const bool killSwitchOn = engageKillSwitch(sites.v4, sites.geoApplied, &killError);
    if (profile.splitTunnelSitesMode != 2 && !routes.addCatchAllRoutes(tunnelLuid, &error)) {
        appendLog(QStringLiteral("activate failed: %1").arg(error));
        killSwitch.disengage();
        hangUp();
        removeCa();
        emit backendFailure(OrvoError::TunnelFailed);
        return false;
    }
    if (profile.killSwitchEnabled && !killSwitchOn)
        appendLog(QStringLiteral("warning: kill-switch not engaged — %1").arg(killError));
    // `killSwitchOn` is also true when the settings turn the switch off, so both flags are needed
    // to tell whether it is really engaged.
    applyOptionalNetwork(routes, splitTunnel, profile, tunnelLuid, sites,
                         profile.killSwitchEnabled && killSwitchOn, toLog);
    return true;
}

// True when engaged; with the kill switch off by the settings it counts as fine.
bool IpsecBackend::engageKillSwitch(const QStringList& v4, bool geoApplied, QString* error)
{
    if (!profile.killSwitchEnabled) {
        appendLog(QStringLiteral("kill-switch disabled by settings"));
        return true;
    }
    const int mode = profile.splitTunnelSitesMode;
    // Only mode 1 or applied geo routing passes the IPv4 sites on; mode 2 alone gives an empty
    // list and is passed as its own flag instead.
    const QStringList exceptions = (mode == 1 || geoApplied) ? v4 : QStringList();
    return killSwitch.engage(tunnelLuid, hostAddressOf(serverEndpoint), kIkePort,
                             profile.killSwitchDnsExceptions, error, exceptions, mode == 2, true);
}

// For the log only: whatever the outcome, activation goes on. It runs before `running` is set and
// can hold up the connected signal by about timings.dnsProbeMs.
void IpsecBackend::runDnsProbe()
{
    const QString dns = profile.primaryDnsServer.trimmed();
    OrvoPlatform::SocketAddress server;
    quint32 local = 0;
    if (!OrvoPlatform::SocketAddress::parseV4(dns, &server) ||
        !TunnelDnsProbe::firstIpv4OfInterface(tunnelLuid, &local))
        return;
    quint32 dnsAddress = 0;
    std::memcpy(&dnsAddress, server.bytes.data(), 4);
    quint32 socketError = 0;
    QElapsedTimer t;
    t.start();
    // A false result has two meanings: a non-zero socket error says the probe could not start, 0
    // says the time ran out.
    if (TunnelDnsProbe::probe(local, dnsAddress, timings.dnsProbeMs, &socketError))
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
                      .arg(timings.dnsProbeMs));
}

// Undoes the network side only; the CA, the flags and the session watch are left to the caller.
// The lock keeps two teardowns from interleaving.
void IpsecBackend::teardown()
{
    std::lock_guard<std::mutex> guard(teardownMutex);
    routes.stopRouteMonitor();
    routes.removeCatchAllRoutes();
    routes.removeServerHostRoute();
    routes.removeSiteRoutes();
    splitTunnel.clear();
    killSwitch.disengage();
    hangUp();
}

void IpsecBackend::deactivate()
{
    // Cleared before the teardown, so status() and tunnelPermits() stop describing a tunnel that
    // is being taken apart.
    running = false;
    tunnelUp = false;
    teardown();
    removeCa();
    caCertificate.clear();
    luidValid = false;
    stopSessionWatch();
    // Sent last, and also when no tunnel was active.
    emit disconnected();
}

QJsonObject IpsecBackend::status()
{
    const bool isRunning = running.load();
    // `running` without `tunnelUp` is a session still held while its tunnel is down: running true,
    // connected false.
    const bool isConnected = isRunning && tunnelUp.load();
    QJsonObject o = baseStatus(isConnected, isRunning);
    if (!isRunning) return o;
    o.insert(StatusKey::Backend, QStringLiteral("ipsec"));
    o.insert(StatusKey::Server, serverAddress);
    return o;
}

// charon's sockets are not marked: IKE, NAT-T and ESP to the server pass.
TunnelPermits IpsecBackend::tunnelPermits()
{
    // Empty permits unless the switch is really engaged; with it disabled in the settings there is
    // nothing to describe.
    if (!running.load() || !killSwitch.isEngaged()) return {};
    return {tunnelLuid.load(), serverEndpoint.toString(), kIkePort, true};
}

QString IpsecBackend::systemErrorText(int code)
{
    return code == 0 ? QString() : OrvoPlatform::ipsecErrorText(code).trimmed();
}
