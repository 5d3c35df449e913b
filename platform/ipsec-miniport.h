// The adapter list the IKEv2 dial's callers search (GetAdaptersAddresses
// stand-in: the interface name is the friendly name, its alias the
// description), and the naming of the TUN device that charon's user-space
// ESP holds, so that it is found as the connection's miniport.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace OrvoPlatform {

struct AdapterEntry
{
    quint32 index = 0;
    NetLuid luid = 0;
    QString friendlyName;
    QString description;
    quint32 type = IfTypeOther;
    quint32 operStatus = OperDown; // a TUN device's UNKNOWN state counts as up while it runs
};

class IpsecMiniport
{
public:
    // Every interface of the calling thread's network namespace: 0 or the Win32 code.
    static Result list(QList<AdapterEntry>* out);
    // The interface index of the TUN device that process `pid` holds open
    // (its /proc fdinfo names it); 0 when it holds none.
    static quint32 tunOfProcess(qint64 pid);
    // Sets the interface's description (IFLA_IFALIAS): 0 or the Win32 code.
    static Result setDescription(quint32 index, const QString& text);
};

} // namespace OrvoPlatform
