// rtnetlink(7): RTM_GETLINK / RTM_NEWLINK.
#include "platform/netlink-links.h"

#include "platform/error-codes.h"
#include "platform/netlink-socket.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>

#include <cstring>

namespace OrvoPlatform {

namespace {

// The tag in the upper half of every LUID, so that no interface has LUID 0.
constexpr NetLuid kLuidTag = NetLuid(1) << 48;

// Orders by family, then by LUID, as QMap needs a strict ordering of its keys. The family is part
// of the key, so the IPv4 and IPv6 settings of one interface are kept apart.
struct ModelKey
{
    quint16 family;
    NetLuid luid;
    bool operator<(const ModelKey& o) const { return family != o.family ? family < o.family : luid < o.luid; }
};

// Settings Linux has no twin for: interface metric and site prefix length.
struct InterfaceModel
{
    // Guards rows; hold it for each read or write of the map.
    QMutex mutex;
    QMap<ModelKey, IpInterfaceRow> rows;
};

// One instance for the whole process, built on first use, which C++ makes thread-safe for a local
// static. The settings live in memory and end with the process.
InterfaceModel& model()
{
    static InterfaceModel m;
    return m;
}

// Loopback is decided first, then the kind, and the hardware type last. The kind has to come
// before the hardware type because a tap device has kind "tun" but hardware type ARPHRD_ETHER: it
// is reported as a tunnel here, and would be Ethernet if the switch ran first.
quint32 typeOf(const ifinfomsg* ifi, const QByteArray& kind)
{
    if (ifi->ifi_type == ARPHRD_LOOPBACK) return IfTypeSoftwareLoopback;
    if (kind == "wireguard" || kind == "tun") return IfTypeTunnel;
    switch (ifi->ifi_type) {
    case ARPHRD_NONE:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_PPP:
        return IfTypeTunnel;
    case ARPHRD_ETHER:
        return IfTypeEthernet;
    default:
        return IfTypeOther;
    }
}

quint32 operStatusOf(quint8 operState, unsigned flags)
{
    // Both flags are needed: IFF_UP is the administrative setting, IFF_RUNNING the working state.
    // They are consulted just for IF_OPER_UNKNOWN, so a tun device that is up and running gives
    // OperUp, while an explicit IF_OPER_DOWN gives OperDown whatever the flags say.
    const bool running = (flags & IFF_UP) && (flags & IFF_RUNNING);
    switch (operState) {
    case IF_OPER_UP:
        return OperUp;
    case IF_OPER_UNKNOWN: // drivers that report no state (loopback, tun)
        return running ? OperUp : OperDown;
    case IF_OPER_LOWERLAYERDOWN:
        return OperLowerLayerDown;
    default:
        return OperDown;
    }
}

QByteArray linkKind(const nlattr* linkInfo)
{
    QByteArray kind;
    forEachNested(linkInfo, [&](const nlattr* a) {
        // QByteArray copies the string, so the result does not point into the message once the
        // callback has returned.
        if (mnl_attr_get_type(a) == IFLA_INFO_KIND) kind = QByteArray(mnl_attr_get_str(a));
    });
    return kind;
}

LinkInfo parseLink(const nlmsghdr* nlh)
{
    const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
    LinkInfo info;
    info.index = quint32(ifi->ifi_index);
    info.luid = NetlinkLinks::luidFromIndex(info.index);
    quint8 operState = IF_OPER_UNKNOWN;
    // -1 marks a message without IFLA_CARRIER. It differs from 0, which is a reported loss of
    // carrier; with -1 the connect state falls back to IFF_RUNNING.
    int carrier = -1;
    QByteArray kind;
    forEachAttribute(nlh, sizeof(*ifi), [&](const nlattr* a) {
        switch (mnl_attr_get_type(a)) {
        case IFLA_IFNAME:
            info.name = QString::fromUtf8(mnl_attr_get_str(a));
            break;
        case IFLA_MTU:
            info.mtu = mnl_attr_get_u32(a);
            break;
        case IFLA_OPERSTATE:
            operState = mnl_attr_get_u8(a);
            break;
        case IFLA_CARRIER:
            carrier = mnl_attr_get_u8(a);
            break;
        case IFLA_LINKINFO:
            kind = linkKind(a);
            break;
        case IFLA_STATS64:
            // A payload shorter than the struct is skipped and both counters stay 0. The bytes are
            // copied out instead of read in place because netlink aligns attributes to 4 bytes and
            // the struct holds 64-bit fields.
            if (mnl_attr_get_payload_len(a) >= sizeof(rtnl_link_stats64)) {
                rtnl_link_stats64 stats;
                std::memcpy(&stats, mnl_attr_get_payload(a), sizeof stats);
                info.inOctets = stats.rx_bytes;
                info.outOctets = stats.tx_bytes;
            }
            break;
        }
    });
    // Computed after the walk, since the kind, the operational state and the carrier may arrive in
    // any order.
    info.type = typeOf(ifi, kind);
    info.operStatus = operStatusOf(operState, ifi->ifi_flags);
    const bool connected = carrier >= 0 ? carrier == 1 : (ifi->ifi_flags & IFF_RUNNING) != 0;
    info.mediaConnectState = connected ? MediaConnected : MediaDisconnected;
    return info;
}

AdapterNames parseAdapter(const nlmsghdr* nlh)
{
    const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
    AdapterNames entry;
    entry.index = quint32(ifi->ifi_index);
    QString alias;
    QByteArray kind;
    forEachAttribute(nlh, sizeof(*ifi), [&](const nlattr* a) {
        switch (mnl_attr_get_type(a)) {
        case IFLA_IFNAME:
            entry.friendlyName = QString::fromUtf8(mnl_attr_get_str(a));
            break;
        case IFLA_IFALIAS:
            alias = QString::fromUtf8(mnl_attr_get_str(a));
            break;
        case IFLA_LINKINFO:
            kind = linkKind(a);
            break;
        }
    });
    entry.description = alias.isEmpty() ? QString::fromUtf8(kind) : alias;
    return entry;
}

// Runs a request for a single link. The out parameter is written when an RTM_NEWLINK message
// arrives; a query that succeeds without one is reported as not found, so callers need not check
// for an empty answer.
int getLink(nlmsghdr* request, LinkInfo* out)
{
    NetlinkSocket s;
    bool found = false;
    const int rc = s.query(request, [&](const nlmsghdr* nlh) {
        if (nlh->nlmsg_type != RTM_NEWLINK) return;
        *out = parseLink(nlh);
        found = true;
    });
    if (rc) return rc;
    return found ? OrvoError::Success : OrvoError::NotFound;
}

// Changes flags, the MTU or both in one request. The change argument is the mask of flag bits the
// kernel is to apply: with IFF_UP in the mask and 0 in the flags the link goes down and its other
// flags keep their values.
int changeLink(quint32 index, unsigned flags, unsigned change, const quint32* mtu)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_NEWLINK, 0, index);
    auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
    ifi->ifi_flags = flags;
    ifi->ifi_change = change;
    // A null pointer leaves the attribute out, and with it the MTU as it is.
    if (mtu) mnl_attr_put_u32(nlh, IFLA_MTU, *mtu);
    NetlinkSocket s;
    return s.acknowledge(nlh);
}

} // namespace

// Index 3 becomes 0x0001000000000003: the tag sits in bit 48 and the index fills the low 32 bits.
// Index 0 maps to 0, which stands for "no LUID" in the address and route rows.
NetLuid NetlinkLinks::luidFromIndex(quint32 index)
{
    return index == 0 ? 0 : kLuidTag | index;
}

Result NetlinkLinks::indexToLuid(quint32 index, NetLuid* luid)
{
    // Checked here because find answers 0 with "not found", while this conversion owes its callers
    // "invalid parameter".
    if (index == 0) return OrvoError::InvalidParameter;
    LinkInfo info;
    if (const int rc = find(index, &info)) return rc;
    *luid = info.luid;
    return OrvoError::Success;
}

Result NetlinkLinks::luidToIndex(NetLuid luid, quint32* index)
{
    // The upper half must be exactly the tag and the lower half non-zero. So 0 is an invalid
    // parameter, and a value such as 3, which lacks the tag, is not found, with no query sent.
    if ((luid & ~NetLuid(0xFFFFFFFFu)) != kLuidTag || (luid & 0xFFFFFFFFu) == 0)
        return luid == 0 ? OrvoError::InvalidParameter : OrvoError::NotFound;
    const quint32 candidate = quint32(luid & 0xFFFFFFFFu);
    LinkInfo info;
    // The index can be read from the bits alone; the query is there to confirm that the interface
    // still exists.
    if (const int rc = find(candidate, &info)) return rc;
    *index = candidate;
    return OrvoError::Success;
}

Result NetlinkLinks::find(quint32 index, LinkInfo* out)
{
    if (index == 0) return OrvoError::NotFound;
    char buf[NetlinkSocket::kRequestSize];
    return getLink(linkRequest(buf, RTM_GETLINK, 0, index), out);
}

Result NetlinkLinks::findByName(const QString& name, LinkInfo* out)
{
    char buf[NetlinkSocket::kRequestSize];
    // Index 0 leaves the choice of link to the IFLA_IFNAME attribute added next.
    nlmsghdr* nlh = linkRequest(buf, RTM_GETLINK, 0, 0);
    mnl_attr_put_strz(nlh, IFLA_IFNAME, name.toUtf8().constData());
    return getLink(nlh, out);
}

Result NetlinkLinks::list(QList<LinkInfo>* out)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_GETLINK, NLM_F_DUMP, 0);
    NetlinkSocket s;
    QList<LinkInfo> links;
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type == RTM_NEWLINK) links.append(parseLink(m));
    });
    // The caller's list is replaced after the whole dump has succeeded, never with part of one.
    if (rc == 0) *out = links;
    return rc;
}

Result NetlinkLinks::adapters(QList<AdapterNames>* out)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_GETLINK, NLM_F_DUMP, 0);
    NetlinkSocket s;
    QList<AdapterNames> entries;
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type == RTM_NEWLINK) entries.append(parseAdapter(m));
    });
    if (rc == 0) *out = entries;
    return rc;
}

Result NetlinkLinks::setUp(quint32 index, bool up)
{
    // The mask is IFF_UP in both directions; the flags argument alone says whether the bit is set
    // or cleared.
    return changeLink(index, up ? IFF_UP : 0, IFF_UP, nullptr);
}

Result NetlinkLinks::setMtu(quint32 index, quint32 mtu)
{
    // Flags and mask must both be 0 here, which tells the kernel to leave the link's flags alone.
    return changeLink(index, 0, 0, &mtu);
}

Result NetlinkLinks::ipInterface(quint16 family, NetLuid luid, IpInterfaceRow* row)
{
    quint32 index = 0;
    if (const int rc = luidToIndex(luid, &index)) return rc;
    LinkInfo info;
    if (const int rc = find(index, &info)) return rc;
    InterfaceModel& m = model();
    // Taken after the netlink queries, so other threads do not wait on the kernel for the map.
    QMutexLocker lock(&m.mutex);
    // An interface with no stored settings gets a row with metric and site prefix length 0, not an
    // error.
    IpInterfaceRow r = m.rows.value(ModelKey{family, luid}, IpInterfaceRow{family, luid, 0, 0, 0});
    // The live value replaces whatever MTU was stored, so a change made outside this class shows
    // up here.
    r.mtu = info.mtu;
    *row = r;
    return OrvoError::Success;
}

Result NetlinkLinks::setIpInterface(const IpInterfaceRow& row)
{
    IpInterfaceRow current;
    // Proves that the interface exists and fetches its live MTU. It must run before the lock
    // below, because ipInterface takes the same mutex and QMutex is not recursive.
    if (const int rc = ipInterface(row.family, row.luid, &current)) return rc;
    // An MTU of 0 means "leave it", and an unchanged one sends no request. With a link at 1500, a
    // row with 1420 sets the MTU, while 0 or 1500 just stores the settings.
    if (row.mtu != 0 && row.mtu != current.mtu) {
        // The low half can be used as the index directly, as ipInterface has just validated the
        // LUID. A refused MTU returns before the insert, so the stored settings stay as they were.
        if (const int rc = setMtu(quint32(row.luid & 0xFFFFFFFFu), row.mtu)) return rc;
    }
    InterfaceModel& m = model();
    QMutexLocker lock(&m.mutex);
    m.rows.insert(ModelKey{row.family, row.luid}, row);
    return OrvoError::Success;
}

} // namespace OrvoPlatform
