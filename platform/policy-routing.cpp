/*
 * Builds rtnetlink messages that add, find and delete policy rules and fill or empty a routing
 * table, for IPv4 and IPv6. It keeps no state: each request is built in a local buffer and sent on
 * a socket of its own, and the kernel holds the result. Rules are identified by priority alone, so
 * a priority should belong to one user. Removal works in two steps, a dump that collects the
 * matches and then one delete request for each.
 */
#include "platform/policy-routing.h"

#include "platform/error-codes.h"
#include "platform/netlink-routes.h"
#include "platform/netlink-socket.h"

#include <libmnl/libmnl.h>
#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <QList>

#include <cstring>

namespace OrvoPlatform {

namespace {

// Starts a rule message in `buf`, which must hold the header and whatever attributes the caller
// appends. libmnl zeroes both headers, so fields not set here are 0.
nlmsghdr* ruleRequest(char* buf, quint16 type, quint16 flags, quint16 family)
{
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* frh = static_cast<fib_rule_hdr*>(mnl_nlmsg_put_extra_header(nlh, sizeof(fib_rule_hdr)));
    frh->family = quint8(family == FamilyV6 ? AF_INET6 : AF_INET);
    frh->action = FR_ACT_TO_TBL;
    return nlh;
}

struct RuleKey
{
    quint8 family = 0;
    quint32 priority = 0;
};

// Dumps the rules of both families and picks out the priority here. A rule without FRA_PRIORITY
// counts as priority 0, which is how the kernel reports that value.
QList<RuleKey> rulesAt(quint32 priority)
{
    QList<RuleKey> out;
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        char buf[NetlinkSocket::kRequestSize];
        nlmsghdr* nlh = ruleRequest(buf, RTM_GETRULE, NLM_F_DUMP, family);
        NetlinkSocket s;
        s.query(nlh, [&](const nlmsghdr* reply) {
            const auto* frh = static_cast<const fib_rule_hdr*>(mnl_nlmsg_get_payload(reply));
            quint32 prio = 0;
            forEachAttribute(reply, sizeof(fib_rule_hdr), [&](const nlattr* a) {
                if (mnl_attr_get_type(a) == FRA_PRIORITY) prio = mnl_attr_get_u32(a);
            });
            if (prio == priority) out << RuleKey{frh->family, prio};
        });
    }
    return out;
}

} // namespace

Result PolicyRouting::addMarkRule(quint16 family, quint32 priority, quint32 mark, quint32 table,
                                  int suppressPrefix)
{
    char buf[NetlinkSocket::kRequestSize];
    // With NLM_F_EXCL, adding an identical rule again is an error instead of a silent success.
    nlmsghdr* nlh = ruleRequest(buf, RTM_NEWRULE, NLM_F_CREATE | NLM_F_EXCL, family);
    auto* frh = static_cast<fib_rule_hdr*>(mnl_nlmsg_get_payload(nlh));
    // The header field has 8 bits: table 100 fits, table 1000 does not and is left unspecified.
    // FRA_TABLE carries the full number in both cases.
    frh->table = table < 256 ? quint8(table) : quint8(RT_TABLE_UNSPEC);
    mnl_attr_put_u32(nlh, FRA_PRIORITY, priority);
    mnl_attr_put_u32(nlh, FRA_FWMARK, mark);
    // Using the mark as its own mask ignores the other bits: with mark 0x10, a packet marked 0x13
    // matches and 0x03 does not. A mark of 0 would match every packet.
    mnl_attr_put_u32(nlh, FRA_FWMASK, mark);
    mnl_attr_put_u32(nlh, FRA_TABLE, table);
    // With 0, a default route found in the table is passed over and the lookup goes on to the next
    // rule, while a /24 found there is still used.
    if (suppressPrefix >= 0) mnl_attr_put_u32(nlh, FRA_SUPPRESS_PREFIXLEN, quint32(suppressPrefix));
    NetlinkSocket s;
    return s.acknowledge(nlh);
}

Result PolicyRouting::removeRules(quint32 priority)
{
    Result rc;
    // The list is complete before the first delete. Two rules of one family at this priority give
    // two entries, hence two requests.
    for (const RuleKey& key : rulesAt(priority)) {
        char buf[NetlinkSocket::kRequestSize];
        nlmsghdr* nlh = ruleRequest(buf, RTM_DELRULE, 0, key.family == AF_INET6 ? FamilyV6 : FamilyV4);
        mnl_attr_put_u32(nlh, FRA_PRIORITY, key.priority);
        NetlinkSocket s;
        // The first error is kept and the loop goes on, so one refused delete does not leave the
        // remaining rules in place.
        if (const int r = s.acknowledge(nlh); r != 0 && rc.ok()) rc = r;
    }
    return rc;
}

int PolicyRouting::countRules(quint32 priority)
{
    return int(rulesAt(priority).size());
}

Result PolicyRouting::copyDefaultRoutes(quint32 ifIndex, quint32 table)
{
    Result rc;
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        QList<RouteRow> routes;
        // A family whose routes cannot be listed is skipped and not reported as an error.
        if (NetlinkRoutes::list(family, &routes) != 0) continue;
        for (const RouteRow& r : routes) {
            if (r.prefixLength != 0 || r.interfaceIndex != ifIndex) continue;
            char buf[NetlinkSocket::kRequestSize];
            nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
            nlh->nlmsg_type = RTM_NEWROUTE;
            // Create with replace lets the call be repeated: a default route already in the table
            // is overwritten instead of refused.
            nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_REPLACE;
            auto* rtm = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(rtmsg)));
            rtm->rtm_family = quint8(family == FamilyV6 ? AF_INET6 : AF_INET);
            rtm->rtm_table = table < 256 ? quint8(table) : quint8(RT_TABLE_UNSPEC);
            rtm->rtm_protocol = RTPROT_STATIC;
            rtm->rtm_type = RTN_UNICAST;
            // Without a next hop of the same family the route goes straight out of the interface,
            // so it gets link scope and no RTA_GATEWAY.
            const bool viaGateway = !r.nextHop.isUnspecified() && r.nextHop.family == family;
            rtm->rtm_scope = viaGateway ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK;
            // The route to the gateway's own subnet is not copied. The onlink flag makes the
            // kernel take the gateway as directly reachable on this interface.
            if (viaGateway && family == FamilyV4) rtm->rtm_flags |= RTNH_F_ONLINK;
            mnl_attr_put_u32(nlh, RTA_TABLE, table);
            mnl_attr_put_u32(nlh, RTA_OIF, ifIndex);
            if (viaGateway)
                mnl_attr_put(nlh, RTA_GATEWAY, size_t(r.nextHop.length()), r.nextHop.bytes.data());
            NetlinkSocket s;
            if (const int e = s.acknowledge(nlh); e != 0 && rc.ok()) rc = e;
        }
    }
    return rc;
}

Result PolicyRouting::flushTable(quint32 table)
{
    Result rc;
    for (const quint16 family : {quint16(FamilyV4), quint16(FamilyV6)}) {
        QList<QByteArray> doomed;
        char buf[NetlinkSocket::kRequestSize];
        nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
        nlh->nlmsg_type = RTM_GETROUTE;
        nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        auto* rtm = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(rtmsg)));
        rtm->rtm_family = quint8(family == FamilyV6 ? AF_INET6 : AF_INET);
        NetlinkSocket s;
        s.query(nlh, [&](const nlmsghdr* reply) {
            const auto* r = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(reply));
            // The 8-bit header field is only the starting value; RTA_TABLE replaces it, since
            // numbers above 255 do not fit there.
            quint32 id = r->rtm_table;
            forEachAttribute(reply, sizeof(rtmsg), [&](const nlattr* a) {
                if (mnl_attr_get_type(a) == RTA_TABLE) id = mnl_attr_get_u32(a);
            });
            if (id == table)
                doomed << QByteArray(reinterpret_cast<const char*>(reply), int(reply->nlmsg_len));
        });
        // Each saved reply goes back as its own delete request, so it names exactly the route that
        // was dumped. The flags are overwritten because those of a dump reply do not belong in a
        // request.
        for (QByteArray& msg : doomed) {
            auto* del = reinterpret_cast<nlmsghdr*>(msg.data());
            del->nlmsg_type = RTM_DELROUTE;
            del->nlmsg_flags = NLM_F_REQUEST;
            NetlinkSocket d;
            if (const int e = d.acknowledge(del); e != 0 && rc.ok()) rc = e;
        }
    }
    return rc;
}

} // namespace OrvoPlatform
