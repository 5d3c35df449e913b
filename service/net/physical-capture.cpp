// Capture of the physical interface toward the VPN server and its resolver
// data, and the two probes of the local network.
#include "service/net/route-manager.h"

#include "platform/adapter-dns-table.h"
#include "platform/netlink-addresses.h"
#include "platform/netlink-links.h"
#include "platform/netlink-routes.h"

using namespace OrvoPlatform;

namespace {

QString listOrNone(const QStringList& items)
{
    return items.isEmpty() ? QStringLiteral("none") : items.join(QStringLiteral(", "));
}

// Loopback, unspecified and the deprecated site-local fec0::/10 servers are no
// use to a tunnel's DNS policy; link-local fe80:: servers are.
bool usableDnsServer(const SocketAddress& a)
{
    if (a.isV4()) return !a.isUnspecified() && a.bytes[0] != 127;
    if (a.isV6()) return !(a.bytes[0] == 0xFE && (a.bytes[1] & 0xC0) == 0xC0);
    return false;
}

// Keeps the order of first appearance, so the adapter's first server stays first.
void appendOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text)) list.append(text);
}

// Blanks go first so that a trailing dot is really last: "corp.example. " becomes "corp.example".
// A lone "." becomes empty, which the caller drops.
QString cleanSuffix(const QString& suffix)
{
    QString s = suffix.trimmed();
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

// Nothing is stored until the interface lookup has succeeded, which is how a failed call leaves an
// earlier capture intact.
bool RouteManager::captureDefaultRoute(const SocketAddress& server, QString* error)
{
    quint32 index = 0;
    if (const int rc = NetlinkRoutes::bestInterface(server, &index)) {
        if (error) *error = QStringLiteral("GetBestInterfaceEx failed (error %1)").arg(rc);
        return false;
    }
    NetLuid found = 0;
    // A missing LUID is only a warning: it is stored as 0, and readLocalDns then finds the adapter
    // by its index.
    if (const int rc = NetlinkLinks::indexToLuid(index, &found)) {
        emitLog(QStringLiteral("warning: ConvertInterfaceIndexToLuid failed (error %1)").arg(rc));
        found = 0;
    }
    // Set before the log lines below, as physicalDescription answers "none" until then.
    captured = true;
    family = server.isV6() ? FamilyV6 : FamilyV4;
    ifIndex = index;
    luid = found;
    readLocalDns();
    emitLog(
        QStringLiteral("physical interface captured (%1): %2")
            .arg(family == FamilyV6 ? QStringLiteral("v6") : QStringLiteral("v4"), physicalDescription()));
    emitLog(QStringLiteral("local DNS (%1): %2; suffix: %3")
                .arg(physicalDescription(), listOrNone(localDnsServers), listOrNone(localDnsSuffixes)));
    return true;
}

QString RouteManager::physicalDescription() const
{
    return captured ? QStringLiteral("ifIndex %1").arg(ifIndex.load()) : QStringLiteral("none");
}

// Both lists are emptied first, so servers of an earlier adapter do not survive a failed listing.
// This also discards what setLocalDns put there, so a caller that overrides the resolver must do
// so after the capture.
void RouteManager::readLocalDns()
{
    localDnsServers.clear();
    localDnsSuffixes.clear();
    QList<LinkInfo> links;
    if (NetlinkLinks::list(&links) != 0) return;
    const NetLuid physical = luid;
    const quint32 index = ifIndex;
    for (const LinkInfo& link : links) {
        // The LUID decides when it is known; the index is compared only when the LUID is 0.
        if (physical != 0 ? link.luid != physical : link.index != index) continue;
        const AdapterDnsSettings dns = AdapterDnsTable::instance().settings(link.luid);
        for (const SocketAddress& server : dns.servers) {
            if (usableDnsServer(server)) appendOnce(localDnsServers, server.toString());
        }
        const QString suffix = cleanSuffix(dns.suffix);
        if (!suffix.isEmpty()) appendOnce(localDnsSuffixes, suffix);
    }
}

// On the monitor's thread: follows the physical default route to another
// interface while the catch-all routes are in place.
void RouteManager::checkPhysicalDefault()
{
    // Either installed IPv4 half is enough to go on; with neither in place there is nothing to
    // follow.
    if (!catchAllV4.installed[0] && !catchAllV4.installed[1]) return;
    QList<RouteRow> routes;
    if (NetlinkRoutes::list(quint16(family), &routes) != 0) return;
    const RouteRow* best = nullptr;
    for (const RouteRow& r : std::as_const(routes)) {
        if (r.destination.family != family || r.prefixLength != 0) continue;
        // The tunnel's own default route must not be taken for the physical one, or the tunnel's
        // traffic would be bound to the tunnel itself.
        if (tunnel != 0 && r.interfaceLuid == tunnel) continue;
        // The lowest metric wins, and on a tie the earlier row stays. The pointer leads into
        // routes, so that list must not change while it is in use.
        if (!best || r.metric < best->metric) best = &r;
    }
    const quint32 previous = ifIndex;
    // With no default route left, as during a short loss of the network, the old interface is kept
    // until another one appears.
    if (!best || best->interfaceIndex == previous) return;
    const quint32 next = best->interfaceIndex;
    NetLuid nextLuid = 0;
    if (NetlinkLinks::indexToLuid(next, &nextLuid) != 0) nextLuid = 0;
    emitLog(QStringLiteral("physical default moved: ifIndex %1 -> %2 — rebind").arg(previous).arg(next));
    ifIndex = next;
    luid = nextLuid;
    // Called after both values are stored, so the callback already reads the new index and LUID.
    if (onPhysicalMoved) onPhysicalMoved(next);
}

bool hasGlobalIpv6()
{
    QList<LinkInfo> links;
    QList<UnicastAddressRow> addresses;
    if (NetlinkLinks::list(&links) != 0 || NetlinkAddresses::list(FamilyV6, &addresses) != 0) return false;
    for (const UnicastAddressRow& a : addresses) {
        // The first byte covers 2000::/3: 2001:db8::1 starts with 0x20 and passes, while fd00::1
        // (0xFD) and fe80::1 (0xFE) do not.
        const bool global = a.address.isV6() && a.address.bytes[0] >= 0x20 && a.address.bytes[0] <= 0x3F;
        if (!global) continue;
        for (const LinkInfo& link : links) {
            if (link.index == a.interfaceIndex && link.type != IfTypeSoftwareLoopback &&
                link.type != IfTypeTunnel)
                return true;
        }
    }
    return false;
}

bool hasLocalNetwork(int family)
{
    QList<RouteRow> routes;
    if (NetlinkRoutes::list(quint16(family), &routes) != 0) return false;
    for (const RouteRow& r : routes) {
        if (r.destination.family != family || r.prefixLength != 0) continue;
        LinkInfo link;
        if (NetlinkLinks::find(r.interfaceIndex, &link) != 0) continue;
        // Only a reported disconnect rules the medium out; an adapter whose media state is unknown
        // still counts.
        if (link.type != IfTypeSoftwareLoopback && link.type != IfTypeTunnel && link.operStatus == OperUp &&
            link.mediaConnectState != MediaDisconnected)
            return true;
    }
    return false;
}
