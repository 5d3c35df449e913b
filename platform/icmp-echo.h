// One ICMP echo request and the wait for its reply, the stand-in for the IP
// Helper echo call (icmp(7), raw(7)): a raw socket when the process may open
// one, else a datagram "ping" socket where net.ipv4.ping_group_range admits
// the caller's group. Probes run in parallel threads and a raw socket sees
// every reply of the namespace, so a reply counts only when its identifier,
// sequence and source are those of the request.
#pragma once

#include "platform/result.h"
#include "platform/socket-address.h"

#include <QByteArray>

#include <cstddef>

namespace OrvoPlatform {

class IcmpEcho
{
public:
    enum class SocketKind
    {
        Any,      // raw, else datagram
        Raw,      // needs CAP_NET_RAW
        Datagram, // needs the group in net.ipv4.ping_group_range
    };

    // Sends one echo request carrying `payload` to the IPv4 address `target`
    // and waits at most `timeoutMs` for its reply. 0 with the round trip in
    // whole milliseconds (0 is possible); 1460 when no reply came in time; 87
    // when `target` is not IPv4; 5 when no socket of the kind may be opened;
    // the code of the failing call otherwise (an unreachable network at once).
    static Result echo(const SocketAddress& target, const QByteArray& payload, int timeoutMs,
                       quint32* roundTripMs, SocketKind kind = SocketKind::Any);

    // Whether `packet` (with its IP header when `withIpHeader`, as raw sockets
    // deliver it) is an echo reply with `identifier` and `sequence` that came
    // from `expectedSource`; `from` is the sender the socket reported. Both
    // addresses are IPv4 in network byte order.
    static bool isReplyTo(const quint8* packet, size_t length, bool withIpHeader, quint32 from,
                          quint32 expectedSource, quint16 identifier, quint16 sequence);

    // The echo request's ICMP message: type 8, code 0, checksum, identifier and
    // sequence in network byte order, then `payload`.
    static QByteArray request(quint16 identifier, quint16 sequence, const QByteArray& payload);
};

} // namespace OrvoPlatform
