/*
 * Keeps a kill switch, blackhole routes and a DNS policy sweep of its own, beside those of the
 * daemon backends. armKillSwitch engages the switch around an existing tunnel adapter;
 * engageKillSwitch later narrows that same switch to no adapter, or engages it afresh if that
 * fails. Both compare the engaged server, port and IPsec flag with the permits they receive to
 * decide whether the switch can be changed in place.
 */
#include "service/backends/net-crash-guard.h"

#include "platform/netlink-links.h"
#include "platform/netlink-routes.h"
#include "service/net/nrpt-sweep.h"
#include "service/wg/wintun-adapter.h"

void NetCrashGuard::sweepDnsPolicy(int attempts, int delayMs, std::function<void(const QString&)> log)
{
    startNrptSweep(QStringLiteral("ORVO:"), std::move(log), attempts, delayMs);
}

namespace {

// The interface the daemon named, or the adapter "ORVO"; 0 when it is not there.
quint64 tunnelAdapter(quint64 luid)
{
    quint32 index = 0;
    // A given LUID that no longer resolves yields 0 and does not fall back to the adapter name,
    // which could pick a different interface.
    if (luid != 0) return OrvoPlatform::NetlinkLinks::luidToIndex(luid, &index) == 0 ? luid : 0;
    OrvoPlatform::LinkInfo adapter;
    if (OrvoPlatform::NetlinkLinks::findByName(QLatin1String(WintunAdapter::kAdapterName), &adapter) != 0)
        return 0;
    return adapter.luid;
}

} // namespace

bool NetCrashGuard::engagedFor(const CrashPermits& p) const
{
    // The tunnel LUID is left out of the comparison, since change() is given the new one.
    const KillSwitch::FilterInput& in = killSwitch.engagedInput();
    return killSwitch.isEngaged() && in.server == p.server && in.serverPort == p.port &&
           in.allowIpsec == p.ipsec;
}

bool NetCrashGuard::armKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                                  bool blockAll, QString* error)
{
    const quint64 luid = tunnelAdapter(permits.tunnelLuid);
    if (luid == 0) {
        if (error) *error = QStringLiteral("no tunnel adapter");
        return false;
    }
    if (engagedFor(permits)) return killSwitch.change(luid, !blockAll, error);
    // Another endpoint: the daemon's own switch holds while this one is remade.
    killSwitch.disengage();
    killSwitch.keyBase = KillSwitch::kCrashKeyBase;
    return killSwitch.engage(luid, permits.server, permits.port, dnsExceptions, error, {}, !blockAll,
                             permits.ipsec);
}

bool NetCrashGuard::engageKillSwitch(const CrashPermits& permits, const QStringList& dnsExceptions,
                                     QString* error)
{
    if (killSwitch.isEngaged()) {
        // LUID 0 means that no tunnel adapter is let through.
        if (engagedFor(permits) && killSwitch.change(0, false, error)) return true;
        // Not narrowed: start over rather than keep a switch that lets a dead tunnel's traffic pass.
        killSwitch.disengage();
        // Drops the text of the failed change, so that error only speaks for the fresh engage
        // below.
        if (error) error->clear();
    }
    killSwitch.keyBase = KillSwitch::kCrashKeyBase;
    return killSwitch.engage(0, permits.server, permits.port, dnsExceptions, error, {}, false, permits.ipsec);
}

void NetCrashGuard::disengageKillSwitch()
{
    killSwitch.disengage();
}

bool NetCrashGuard::defaultRouteInterface(quint64* luid)
{
    QList<OrvoPlatform::RouteRow> table;
    if (OrvoPlatform::NetlinkRoutes::list(OrvoPlatform::FamilyV4, &table) != 0) return false;
    const OrvoPlatform::RouteRow* best = nullptr;
    for (const OrvoPlatform::RouteRow& row : table) {
        // On equal metrics the first row stays: metrics 100, 50, 50 give the second row. best
        // points into table, so the LUID is copied out before returning.
        if (row.prefixLength == 0 && (!best || row.metric < best->metric)) best = &row;
    }
    if (!best) return false;
    *luid = best->interfaceLuid;
    return true;
}

bool NetCrashGuard::addBlackholeRoutes(quint64 luid, const QString& nextHop, QString* error)
{
    return routes.addBlackholeRoutes(luid, nextHop, error);
}

void NetCrashGuard::removeBlackholeRoutes()
{
    routes.removeBlackholeRoutes();
    // The second call is static and knows nothing of this object's routes member, so it does not
    // depend on what this instance added.
    RouteManager::removeStrayBlackholeRoutes();
}

int NetCrashGuard::removeServerHostRoutes(const QStringList& servers)
{
    return RouteManager::removeStrayServerHostRoutes(servers);
}
