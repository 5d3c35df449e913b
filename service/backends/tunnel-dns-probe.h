// The one-shot check, right after a tunnel comes up, that the tunnel's DNS
// server answers through the tunnel: a plain A query for example.com over
// UDP from the tunnel's own IPv4 address. Its outcome is only logged.
#pragma once

#include <QtGlobal>

// True when a reply to the query arrived within `limitMs`. On false,
// `socketError` is the Winsock-style error that stopped it (10049 when the
// local address is on no interface), or 0 when the server did not answer.
// Both addresses in network byte order.
bool probeTunnelDns(quint32 localAddress, quint32 dnsAddress, int limitMs, quint32* socketError = nullptr);

// The first IPv4 unicast address of the interface `luid`, in network byte order.
bool firstIpv4OfInterface(quint64 luid, quint32* address);
