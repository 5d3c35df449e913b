// Network interfaces over rtnetlink (rtnetlink(7), libmnl): the IP Helper
// interface rows, index/LUID conversion and the per-family interface settings.
// Every operation returns a Win32-style code (0 success) and works in the
// calling thread's network namespace.
#pragma once

#include "platform/result.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace OrvoPlatform {

// NET_LUID stand-in: a stable non-zero value derived from the interface index.
using NetLuid = quint64;

// Interface types (IF_TYPE_*) the callers tell apart.
enum InterfaceType : quint32
{
    IfTypeOther = 1,
    IfTypeEthernet = 6,
    IfTypeSoftwareLoopback = 24,
    IfTypeWireless = 71,
    IfTypeTunnel = 131,
};

enum OperStatus : quint32
{
    OperUp = 1,
    OperDown = 2,
    OperLowerLayerDown = 7,
};

enum MediaConnectState : quint32
{
    MediaConnected = 1,
    MediaDisconnected = 2,
};

// MIB_IF_ROW2 subset.
struct LinkInfo
{
    quint32 index = 0;
    NetLuid luid = 0;
    QString name;
    quint32 type = IfTypeOther;
    quint32 operStatus = OperDown;
    quint32 mediaConnectState = MediaDisconnected;
    quint32 mtu = 0;
    quint64 inOctets = 0;  // bytes received on the interface
    quint64 outOctets = 0; // bytes sent through it
};

// MIB_IPINTERFACE_ROW subset. The metric is kept by this layer (Linux has no
// interface metric); the MTU is the link's real MTU.
struct IpInterfaceRow
{
    quint16 family = 0; // 2 or 23
    NetLuid luid = 0;
    quint32 metric = 0;
    quint32 mtu = 0;
    quint32 sitePrefixLength = 0;
};

// IP_ADAPTER_ADDRESSES subset. The friendly name is the link's name; the
// description is the link's alias (ip-link(8) "alias"), else its kind
// (IFLA_INFO_KIND: "veth", "tun", "wireguard" ...), else empty.
struct AdapterNames
{
    quint32 index = 0;
    QString friendlyName;
    QString description;
};

class NetlinkLinks
{
public:
    // The LUID an interface index has; pure derivation, no lookup.
    static NetLuid luidFromIndex(quint32 index);
    // ConvertInterfaceIndexToLuid / ConvertInterfaceLuidToIndex: 1168 when no
    // such interface exists, 87 for index or LUID 0.
    static Result indexToLuid(quint32 index, NetLuid* luid);
    static Result luidToIndex(NetLuid luid, quint32* index);

    // GetIfEntry2: 1168 when the index names no interface.
    static Result find(quint32 index, LinkInfo* out);
    static Result findByName(const QString& name, LinkInfo* out);
    // Every interface, in index order.
    static Result list(QList<LinkInfo>* out);
    // GetAdaptersAddresses: every interface with its names, in index order.
    static Result adapters(QList<AdapterNames>* out);

    // Sets the link administratively up or down (ip link set up/down).
    static Result setUp(quint32 index, bool up);
    // Sets the link MTU; 87 when the kernel refuses the value.
    static Result setMtu(quint32 index, quint32 mtu);

    // GetIpInterfaceEntry / SetIpInterfaceEntry for `row.family` on `row.luid`;
    // 1168 when the interface does not exist.
    static Result ipInterface(quint16 family, NetLuid luid, IpInterfaceRow* row);
    static Result setIpInterface(const IpInterfaceRow& row);
};

} // namespace OrvoPlatform
