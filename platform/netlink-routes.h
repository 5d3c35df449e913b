// Routes over rtnetlink (rtnetlink(7), libmnl) in the main table: the IP
// Helper forward rows, best-route lookup and the route table. Every operation
// returns a Win32-style code (0 success) and works in the calling thread's
// network namespace.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"
#include "platform/socket-address.h"

#include <QList>

namespace OrvoPlatform {

// Route protocols as the callers number them (MIB_IPPROTO_*).
enum RouteProtocol : quint32
{
    ProtocolOther = 1,
    ProtocolLocal = 2,
    ProtocolNetMgmt = 3,
    // Every route this product adds: removals and adoption touch these only,
    // so a route of the same shape that someone else made stays.
    ProtocolOrvo = 201,
};

// Its rtm_protocol; 201 is free in iproute2's rt_protos ("ip route" shows "proto 201").
inline constexpr quint8 kOrvoRouteProtocol = 201;

inline constexpr quint32 kInfiniteLifetime = 0xFFFFFFFFu;

// MIB_IPFORWARD_ROW2 stand-in. The interface is named by LUID or, when the
// LUID is 0, by index. An unspecified next hop means on-link.
struct RouteRow
{
    NetLuid interfaceLuid = 0;
    quint32 interfaceIndex = 0;
    SocketAddress destination;
    quint8 prefixLength = 0;
    SocketAddress nextHop;
    quint32 metric = 0;
    quint32 protocol = 0;
    quint32 validLifetime = 0;
    quint32 preferredLifetime = 0;
};

class NetlinkRoutes
{
public:
    // CreateIpForwardEntry2. 5010 when an identical route (destination, prefix,
    // interface, next hop, metric, and for ProtocolOrvo the protocol) is already
    // there; a route to the same prefix on another interface or next hop, or of
    // another protocol, is added beside it (IPv6 keeps one route per next hop:
    // 5010 then too). An IPv4 next hop is
    // taken as on-link, so a next hop outside the link's subnets is accepted.
    // 87 for a bad prefix length or family, 1168 when the interface is unknown.
    static Result add(const RouteRow& row);
    // DeleteIpForwardEntry2 of exactly that route (of ProtocolOrvo only, when
    // the row says so); 1168 when it is not there.
    static Result remove(const RouteRow& row);
    // GetIpForwardEntry2: 0 when that exact route is in the table (also on a
    // link without carrier; for ProtocolOrvo one of that protocol), else 1168.
    static Result find(const RouteRow& row);
    // GetIpForwardTable2: the unicast routes of the main table for one family.
    // Routes on a link without carrier are left out, as the table the callers
    // expect drops them while the medium is disconnected.
    static Result list(quint16 family, QList<RouteRow>* out);
    // The same rows from every routing table, so that routes a policy-routing
    // VPN keeps in a table of its own are seen too (the one routing table of
    // GetIpForwardTable). Links without carrier are left out as above.
    static Result listEveryTable(quint16 family, QList<RouteRow>* out);

    // GetBestInterfaceEx: the interface the system would use toward `destination`.
    static Result bestInterface(const SocketAddress& destination, quint32* ifIndex);
    // GetBestRoute2 limited to `ifIndex`: the route that carries traffic toward
    // `destination` out of that interface (next hop unspecified when on-link);
    // 31 when no route leads there through it.
    static Result bestRoute(quint32 ifIndex, const SocketAddress& destination, RouteRow* route);
};

} // namespace OrvoPlatform
