// rtnetlink(7): RTM_GETLINK for link aliases, the link and route wrappers for
// the rest; nl80211 through WirelessInterfaces.
#include "platform/network-snapshot.h"

#include "platform/error-codes.h"
#include "platform/netlink-routes.h"
#include "platform/netlink-socket.h"

#include <QMap>

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/rtnetlink.h>

#include <algorithm>

namespace OrvoPlatform {

namespace {

// Dumps every link and keeps only those that report an alias; for the others read() finds no entry
// and gets an empty string.
int readAliases(QMap<quint32, QString>* out)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_GETLINK, NLM_F_DUMP, 0);
    NetlinkSocket s;
    return s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type != RTM_NEWLINK) return;
        const auto* info = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(m));
        forEachAttribute(m, sizeof(*info), [&](const nlattr* a) {
            if (mnl_attr_get_type(a) == IFLA_IFALIAS)
                out->insert(quint32(info->ifi_index), QString::fromUtf8(mnl_attr_get_str(a)));
        });
    });
}

int readDefaultRoutes(QList<DefaultRoute>* routes, QMap<quint32, QString>* gateways)
{
    QList<RouteRow> rows;
    if (const int rc = NetlinkRoutes::list(FamilyV4, &rows)) return rc;
    // The order decides both the result list and the gateway choice below. If interface 3 has
    // default routes of metric 600 through A and 100 through B, the 100 row comes first and B
    // becomes its gateway. Rows equal in both keys stay in table order.
    std::stable_sort(rows.begin(), rows.end(), [](const RouteRow& a, const RouteRow& b) {
        return a.metric != b.metric ? a.metric < b.metric : a.interfaceIndex < b.interfaceIndex;
    });
    for (const RouteRow& r : rows) {
        if (r.prefixLength != 0 || !r.destination.isUnspecified()) continue;
        routes->append({r.interfaceIndex, r.metric});
        // An on-link default route is listed but names no gateway, so a later row of the same
        // interface can still supply one.
        if (!r.nextHop.isUnspecified() && !gateways->contains(r.interfaceIndex))
            gateways->insert(r.interfaceIndex, r.nextHop.toString());
    }
    return OrvoError::Success;
}

bool isWireless(const QList<WirelessInterface>& wireless, quint32 index)
{
    return std::any_of(wireless.begin(), wireless.end(),
                       [&](const WirelessInterface& w) { return w.index == index; });
}

} // namespace

Result NetworkSnapshot::read(NetworkSnapshot* out)
{
    // Gathered in a local and copied out only after every call succeeded. The links are read first
    // and decide the adapters: an alias or gateway whose index is not among them is dropped, while
    // its default route stays listed.
    NetworkSnapshot s;
    QList<LinkInfo> links;
    QMap<quint32, QString> aliases, gateways;
    if (const int rc = NetlinkLinks::list(&links)) return rc;
    if (const int rc = readAliases(&aliases)) return rc;
    if (const int rc = readDefaultRoutes(&s.defaultRoutes, &gateways)) return rc;
    if (const int rc = WirelessInterfaces::list(&s.wireless)) return rc;
    for (const LinkInfo& l : links) {
        // The wireless list overrides the type the link itself reports, so it must be filled
        // before this loop.
        const quint32 type = isWireless(s.wireless, l.index) ? quint32(IfTypeWireless) : l.type;
        // The values follow the field order of AdapterRow; value() yields an empty string for an
        // index without alias or gateway.
        s.adapters.append(
            {l.index, l.name, aliases.value(l.index), type, l.operStatus, gateways.value(l.index)});
    }
    *out = s;
    return OrvoError::Success;
}

} // namespace OrvoPlatform
