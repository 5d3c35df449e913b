// One DNS query over UDP from the tunnel's own IPv4 address, repeated each
// second until any answer to it arrives: whether look-ups through the tunnel
// work from the first second. Only logged by the backends; never fails them.
#pragma once

#include "platform/netlink-links.h"

#include <QtGlobal>

class TunnelDnsProbe
{
public:
    static constexpr int kResendMs = 1000;

    // True when an answer (any response code) to the query arrived within
    // `limitMs`. Both addresses in network byte order. On false, `socketError`
    // (may be null) is the socket error that stopped the probe, or 0 when the
    // server did not answer.
    static bool probe(quint32 local, quint32 server, int limitMs, quint32* socketError);

    // The first IPv4 address of the interface (network byte order).
    static bool firstIpv4OfInterface(OrvoPlatform::NetLuid luid, quint32* address);

    // The query: identifier, recursion desired, one question "example.com" A IN.
    static QByteArray query(quint16 identifier);
    // The first identifier of a probe, never 0.
    static quint16 firstIdentifier(qint64 processId, quint64 tick);
};
