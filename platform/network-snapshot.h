// What the network identity needs of the system, read in one go: the IPv4
// adapters with their gateways (the IP Helper adapter list), the IPv4 default
// routes with their metrics (its route table) and the wireless interfaces.
// rtnetlink(7) in the calling thread's network namespace; nl80211 for Wi-Fi.
#pragma once

#include "platform/netlink-links.h"
#include "platform/result.h"
#include "platform/wireless-interfaces.h"

#include <QList>
#include <QString>

namespace OrvoPlatform {

struct AdapterRow
{
    quint32 index = 0;
    QString friendlyName;          // the link name
    QString description;           // the link's alias (ip link set … alias), often empty
    quint32 type = IfTypeOther;    // IfTypeWireless for a wireless link
    quint32 operStatus = OperDown; // UNKNOWN (tun, loopback) counts as up while running
    QString gateway;               // first IPv4 gateway of the adapter, dotted; empty for none
};

struct DefaultRoute
{
    quint32 interfaceIndex = 0;
    quint32 metric = 0; // the route's priority
};

struct NetworkSnapshot
{
    QList<AdapterRow> adapters;        // in index order
    QList<DefaultRoute> defaultRoutes; // IPv4 0.0.0.0/0 of the main table, by metric, then by index
    QList<WirelessInterface> wireless; // in the order the wireless service lists them

    // Fills `out` from the system; routes whose link lost its carrier are not in
    // the table. The code of the first failing call, `out` untouched then.
    static Result read(NetworkSnapshot* out);
};

} // namespace OrvoPlatform
