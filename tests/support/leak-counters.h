// Counters on the peer side of a NetLab for everything the test side sends
// outside a tunnel's own datagrams, and the traffic that should never leave
// while a kill switch stands. Counter names: the tunnel's own (named by the
// caller), "udp" (other UDP), "other" (not UDP) and "v6".
#pragma once

#include "tests/support/net-lab.h"

#include <QMap>
#include <QString>

namespace OrvoTest {

class LeakCounters
{
public:
    // The table in the peer namespace; `tunnelPorts` is an nft port
    // expression ("1194", "{ 500, 4500 }") counted as `tunnelName`. False
    // with the failing rule in `why`.
    static bool install(const NetLab& lab, const QString& tunnelPorts, const QString& tunnelName,
                        QString* why);
    // Each counter's packets so far.
    static QMap<QString, quint64> read(const NetLab& lab);
    // A ping on the lab link, UDP and TCP to the peer over IPv4 and UDP over IPv6.
    static void sendOutsideTheTunnel();
};

} // namespace OrvoTest
