// Unicast addresses over rtnetlink (rtnetlink(7), libmnl): the IP Helper
// unicast address rows. Every operation returns a Win32-style code (0 success)
// and works in the calling thread's network namespace.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"
#include "platform/socket-address.h"

#include <QList>

namespace OrvoPlatform {

// MIB_UNICASTIPADDRESS_ROW subset. The interface is named by LUID or, when
// the LUID is 0, by index. Addresses are always created in the preferred
// state (no duplicate address detection).
struct UnicastAddressRow
{
    SocketAddress address;
    NetLuid interfaceLuid = 0;
    quint32 interfaceIndex = 0;
    quint8 onLinkPrefixLength = 0;
};

class NetlinkAddresses
{
public:
    // CreateUnicastIpAddressEntry: 5010 when the address is already on the
    // interface, 87 for a bad prefix length, 1168 for an unknown interface.
    static Result add(const UnicastAddressRow& row);
    // DeleteUnicastIpAddressEntry: 1168 when the address is not there.
    static Result remove(const UnicastAddressRow& row);
    // Every unicast address of `family` (2 or 23), all interfaces.
    static Result list(quint16 family, QList<UnicastAddressRow>* out);
};

} // namespace OrvoPlatform
