// rtnetlink(7): RTM_NEWROUTE / RTM_DELROUTE / RTM_GETROUTE in the main table.
#include "platform/netlink-routes.h"

#include "platform/error-codes.h"
#include "platform/netlink-socket.h"
#include "platform/win32-error.h"

#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace OrvoPlatform {

namespace {

// IPv6 stores metric 0 as the kernel's default user priority.
constexpr quint32 kIpv6DefaultMetric = 1024;

// Used both when a request is written and when sameRoute compares. An IPv6 route added with metric
// 0 is listed with 1024, so comparing the raw 0 would never find it again. IPv4 keeps 0.
quint32 effectiveMetric(const RouteRow& r)
{
    return r.destination.isV6() && r.metric == 0 ? kIpv6DefaultMetric : r.metric;
}

// Clears the host bits, and the port and scope too, so that two spellings of one network compare
// equal.
SocketAddress masked(const SocketAddress& a, int prefixLength)
{
    SocketAddress m = a;
    m.port = 0;
    m.scopeId = 0;
    for (int i = 0; i < m.length(); ++i) {
        const int bits = qBound(0, prefixLength - i * 8, 8);
        m.bytes[size_t(i)] &= quint8(0xFF00u >> bits);
    }
    return m;
}

// With LUID 0 the index is taken unchecked, and an index of 0 then means "no interface named":
// routeRequest leaves out RTA_OIF and sameRoute accepts any interface.
int resolveIndex(const RouteRow& row, quint32* index)
{
    if (row.interfaceLuid == 0) {
        *index = row.interfaceIndex;
        return OrvoError::Success;
    }
    return NetlinkLinks::luidToIndex(row.interfaceLuid, index);
}

// Not a full inverse of callerProtocol. A value other than the two tested here is written as
// RTPROT_BOOT and reads back as ProtocolNetMgmt, so ProtocolLocal does not survive a round trip.
quint8 linuxProtocol(quint32 protocol)
{
    if (protocol == ProtocolOrvo) return kOrvoRouteProtocol;
    return protocol == ProtocolNetMgmt ? RTPROT_STATIC : RTPROT_BOOT;
}

quint32 callerProtocol(quint8 protocol)
{
    switch (protocol) {
    case kOrvoRouteProtocol:
        return ProtocolOrvo;
    case RTPROT_KERNEL:
        return ProtocolLocal;
    case RTPROT_STATIC:
    case RTPROT_BOOT:
        return ProtocolNetMgmt;
    default:
        return ProtocolOther;
    }
}

// The table is preset to main; a caller that wants another one changes it through the returned
// header, which points into buf and lives as long as it does.
rtmsg* putRouteHeader(char* buf, quint16 type, quint16 flags, quint16 family, nlmsghdr** out)
{
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* rtm = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(rtmsg)));
    rtm->rtm_family = family == FamilyV6 ? AF_INET6 : AF_INET;
    rtm->rtm_table = RT_TABLE_MAIN;
    *out = nlh;
    return rtm;
}

// Builds the request for both adding and removing, so the two describe a route in the same terms.
// The message lies in buf, which must outlive its use.
int routeRequest(char* buf, quint16 type, quint16 flags, const RouteRow& row, nlmsghdr** out)
{
    const SocketAddress& dst = row.destination;
    if (dst.length() == 0 || row.prefixLength > dst.length() * 8) return OrvoError::InvalidParameter;
    // A next hop that is unspecified or of another family than the destination means an on-link
    // route, and no gateway is sent. sameRoute follows the same rule.
    const bool viaGateway = !row.nextHop.isUnspecified() && row.nextHop.family == dst.family;
    quint32 index = 0;
    if (const int rc = resolveIndex(row, &index)) return rc;
    nlmsghdr* nlh = nullptr;
    rtmsg* rtm = putRouteHeader(buf, type, flags, dst.family, &nlh);
    rtm->rtm_dst_len = row.prefixLength;
    rtm->rtm_protocol = linuxProtocol(row.protocol);
    rtm->rtm_type = RTN_UNICAST;
    // An IPv4 route without a gateway reaches directly attached hosts, hence link scope; one
    // through a gateway has universe scope. IPv6 does not use the scope.
    rtm->rtm_scope = viaGateway || dst.isV6() ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK;
    if (type == RTM_DELROUTE) {
        // A removal names the route by prefix, interface, next hop and metric,
        // and by protocol when it is ours, so another's twin is never taken.
        if (row.protocol != ProtocolOrvo) rtm->rtm_protocol = 0;
        // RT_SCOPE_NOWHERE acts as a wildcard in an IPv4 removal, as protocol 0 does above, so the
        // caller need not know the scope the route was made with.
        rtm->rtm_scope = RT_SCOPE_NOWHERE;
    }
    // A blackhole's next hop need not lie in the link's subnets.
    if (viaGateway && dst.isV4()) rtm->rtm_flags |= RTNH_F_ONLINK;
    // The host bits must be cleared, as the kernel refuses an IPv4 destination with bits set
    // beyond its prefix.
    const SocketAddress net = masked(dst, row.prefixLength);
    mnl_attr_put(nlh, RTA_DST, size_t(net.length()), net.bytes.data());
    if (index) mnl_attr_put_u32(nlh, RTA_OIF, index);
    if (viaGateway) mnl_attr_put(nlh, RTA_GATEWAY, size_t(dst.length()), row.nextHop.bytes.data());
    mnl_attr_put_u32(nlh, RTA_PRIORITY, effectiveMetric(row));
    *out = nlh;
    return OrvoError::Success;
}

// Starts from the unspecified address, so a payload of the wrong size yields that address instead
// of a partly filled one.
void copyAddress(const nlattr* a, quint16 family, SocketAddress* out)
{
    SocketAddress s = SocketAddress::anyOf(family);
    if (mnl_attr_get_payload_len(a) == unsigned(s.length()))
        std::memcpy(s.bytes.data(), mnl_attr_get_payload(a), size_t(s.length()));
    *out = s;
}

// A route with several next hops is reduced to its first: that hop's interface and gateway fill
// the row, and the rest are not read.
void readMultipath(const nlattr* a, quint16 family, RouteRow* row)
{
    if (mnl_attr_get_payload_len(a) < sizeof(rtnexthop)) return;
    const auto* nh = static_cast<const rtnexthop*>(mnl_attr_get_payload(a));
    row->interfaceIndex = quint32(nh->rtnh_ifindex);
    const auto* attrs = reinterpret_cast<const char*>(nh) + RTNH_LENGTH(0);
    // rtnh_len covers the first hop with its attributes, so the walk ends before the next hop's
    // record.
    const auto* end = reinterpret_cast<const char*>(nh) + nh->rtnh_len;
    for (auto* sub = reinterpret_cast<const nlattr*>(attrs); reinterpret_cast<const char*>(sub) < end;
         sub = mnl_attr_next(sub)) {
        if (mnl_attr_get_type(sub) == RTA_GATEWAY) copyAddress(sub, family, &row->nextHop);
    }
}

// False for messages that are no unicast routes of the main table (of any
// table with `anyTable`), and for routes whose link has lost its carrier
// unless `withLinkDown`.
bool parseRoute(const nlmsghdr* nlh, RouteRow* row, bool withLinkDown = true, bool anyTable = false)
{
    // The row is filled in before the verdict is formed, so it is written even when the result is
    // false. lookup depends on that.
    const auto* rtm = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(nlh));
    const quint16 family = rtm->rtm_family == AF_INET6 ? FamilyV6 : FamilyV4;
    quint32 table = rtm->rtm_table;
    RouteRow r;
    r.destination = SocketAddress::anyOf(family);
    r.nextHop = SocketAddress::anyOf(family);
    r.prefixLength = rtm->rtm_dst_len;
    r.protocol = callerProtocol(rtm->rtm_protocol);
    r.validLifetime = r.preferredLifetime = kInfiniteLifetime;
    forEachAttribute(nlh, sizeof(*rtm), [&](const nlattr* a) {
        switch (mnl_attr_get_type(a)) {
        case RTA_TABLE:
            // The header's table field has 8 bits, so a table number above 255 arrives complete in
            // this attribute alone. It therefore overrides the header's value.
            table = mnl_attr_get_u32(a);
            break;
        case RTA_DST:
            copyAddress(a, family, &r.destination);
            break;
        case RTA_GATEWAY:
            copyAddress(a, family, &r.nextHop);
            break;
        case RTA_OIF:
            r.interfaceIndex = mnl_attr_get_u32(a);
            break;
        case RTA_PRIORITY:
            r.metric = mnl_attr_get_u32(a);
            break;
        case RTA_MULTIPATH:
            readMultipath(a, family, &r);
            break;
        }
    });
    r.interfaceLuid = NetlinkLinks::luidFromIndex(r.interfaceIndex);
    *row = r;
    const bool linkDown = (rtm->rtm_flags & RTNH_F_LINKDOWN) != 0;
    // Cloned entries are the kernel's per-destination results, not configured routes, so they are
    // left out of listings.
    return rtm->rtm_type == RTN_UNICAST && (anyTable || table == RT_TABLE_MAIN) &&
           !(rtm->rtm_flags & RTM_F_CLONED) && (withLinkDown || !linkDown);
}

bool sameRoute(const RouteRow& wanted, quint32 index, const RouteRow& have)
{
    // A next hop of a different family counts as none, matching what routeRequest would have sent.
    const SocketAddress gateway = wanted.nextHop.family == wanted.destination.family
                                      ? wanted.nextHop
                                      : SocketAddress::anyOf(wanted.destination.family);
    // Compares the fields that routeRequest sends, after the same normalising. Index 0 matches any
    // interface. The protocol counts just when the wanted route is ProtocolOrvo: an otherwise
    // equal route of another protocol is then no match, while for other wanted protocols it is.
    return have.prefixLength == wanted.prefixLength &&
           masked(have.destination, have.prefixLength) == masked(wanted.destination, wanted.prefixLength) &&
           (index == 0 || have.interfaceIndex == index) && have.nextHop.bytes == gateway.bytes &&
           have.metric == effectiveMetric(wanted) &&
           (wanted.protocol != ProtocolOrvo || have.protocol == ProtocolOrvo);
}

int listRoutes(quint16 family, bool withLinkDown, QList<RouteRow>* out, bool anyTable = false)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    rtmsg* rtm = putRouteHeader(buf, RTM_GETROUTE, NLM_F_DUMP, family, &nlh);
    // Asks for all tables. parseRoute applies the table test to each message as well, so the
    // result does not rest on the kernel's own filtering.
    if (anyTable) rtm->rtm_table = RT_TABLE_UNSPEC;
    NetlinkSocket s;
    QList<RouteRow> rows;
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        RouteRow r;
        if (m->nlmsg_type == RTM_NEWROUTE && parseRoute(m, &r, withLinkDown, anyTable)) rows.append(r);
    });
    if (rc == 0) *out = rows;
    return rc;
}

// The table an answer came from; 0 when the kernel found no route and made one up.
quint32 routeTable(const nlmsghdr* nlh)
{
    const auto* rtm = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(nlh));
    quint32 table = rtm->rtm_table;
    forEachAttribute(nlh, sizeof(*rtm), [&](const nlattr* a) {
        if (mnl_attr_get_type(a) == RTA_TABLE) table = mnl_attr_get_u32(a);
    });
    return table;
}

// Asks the kernel to route one address, so policy rules take part and the answer may come from a
// table other than main.
int lookup(const SocketAddress& destination, quint32 ifIndex, RouteRow* out)
{
    if (destination.length() == 0) return OrvoError::InvalidParameter;
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    rtmsg* rtm = putRouteHeader(buf, RTM_GETROUTE, 0, destination.family, &nlh);
    // The full width, 32 or 128 bits, since the question is about a single host.
    rtm->rtm_dst_len = quint8(destination.length() * 8);
    // Without this flag the answer names the main table whatever the lookup found.
    rtm->rtm_flags |= RTM_F_LOOKUP_TABLE;
    mnl_attr_put(nlh, RTA_DST, size_t(destination.length()), destination.bytes.data());
    if (ifIndex) mnl_attr_put_u32(nlh, RTA_OIF, ifIndex);
    NetlinkSocket s;
    bool found = false, madeUp = false;
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type != RTM_NEWROUTE) return;
        // The verdict is ignored on purpose: a lookup answer may be flagged as cloned or come from
        // another table, which parseRoute rejects for listings, yet the filled row is what is
        // wanted here.
        parseRoute(m, out);
        found = true;
        madeUp = routeTable(m) == RT_TABLE_UNSPEC;
    });
    if (rc) return rc;
    // With an output interface and no route through it, IPv4 assumes the
    // destination is on that link; the callers want "no route" then, as for IPv6.
    if (madeUp) return win32FromErrno(ENETUNREACH);
    return found ? OrvoError::Success : OrvoError::NotFound;
}

} // namespace

Result NetlinkRoutes::add(const RouteRow& row)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    if (const int rc = routeRequest(buf, RTM_NEWROUTE, NLM_F_CREATE | NLM_F_EXCL, row, &nlh)) return rc;
    NetlinkSocket s;
    const int rc = s.acknowledge(nlh);
    if (rc != OrvoError::ObjectAlreadyExists || find(row) == 0) return rc;
    // Linux calls a route to the same prefix and metric "existing" whatever its
    // interface; add ours beside it, as the routing table the callers expect would.
    nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_APPEND;
    // The message in buf is sent again with new flags; dropping NLM_F_EXCL is what lets it stand
    // beside the existing route.
    return s.acknowledge(nlh);
}

Result NetlinkRoutes::remove(const RouteRow& row)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    if (const int rc = routeRequest(buf, RTM_DELROUTE, 0, row, &nlh)) return rc;
    NetlinkSocket s;
    return s.acknowledge(nlh);
}

Result NetlinkRoutes::find(const RouteRow& row)
{
    quint32 index = 0;
    if (const int rc = resolveIndex(row, &index)) return rc;
    QList<RouteRow> routes;
    // Routes on links without carrier are included, unlike in list, because they still occupy the
    // table and can make an add collide.
    if (const int rc = listRoutes(row.destination.family, true, &routes)) return rc;
    for (const RouteRow& have : routes) {
        if (sameRoute(row, index, have)) return OrvoError::Success;
    }
    return OrvoError::NotFound;
}

Result NetlinkRoutes::list(quint16 family, QList<RouteRow>* out)
{
    return listRoutes(family, false, out);
}

Result NetlinkRoutes::listEveryTable(quint16 family, QList<RouteRow>* out)
{
    return listRoutes(family, false, out, true);
}

Result NetlinkRoutes::bestInterface(const SocketAddress& destination, quint32* ifIndex)
{
    RouteRow r;
    if (const int rc = lookup(destination, 0, &r)) return rc;
    // An answer that names no output interface is no use to the caller and counts as not found.
    if (r.interfaceIndex == 0) return OrvoError::NotFound;
    *ifIndex = r.interfaceIndex;
    return OrvoError::Success;
}

Result NetlinkRoutes::bestRoute(quint32 ifIndex, const SocketAddress& destination, RouteRow* route)
{
    RouteRow r;
    if (const int rc = lookup(destination, ifIndex, &r)) return rc;
    // The kernel treats the interface as a preference for IPv6; the callers ask for that interface only.
    if (ifIndex && r.interfaceIndex != ifIndex) return OrvoError::NotFound;
    // The row is returned as a host route to the address asked for, 32 bits long for IPv4 and 128
    // for IPv6, not as the table entry that matched. The interface and next hop come from the
    // kernel's answer.
    r.destination = destination;
    r.prefixLength = quint8(destination.length() * 8);
    *route = r;
    return OrvoError::Success;
}

} // namespace OrvoPlatform
