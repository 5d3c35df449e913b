// A non-blocking UDP socket for a tunnel's own datagrams (socket(2), udp(7)):
// pinned to the physical interface with IP_UNICAST_IF / IPV6_UNICAST_IF
// (ip(7), ipv6(7)) so the tunnel's catch-all routes never capture it, and
// marked (SO_MARK, socket(7)) so the kill switch lets it out.
#pragma once

#include "platform/filter-engine.h"
#include "platform/result.h"
#include "platform/socket-address.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>

namespace OrvoPlatform {

class UdpSocket
{
public:
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A new non-blocking, marked datagram socket of `family` (FamilyV4 or
    // FamilyV6) carrying kPermitSocketMark; null with the failure in `error`
    // when socket(2) fails (87 for another family). A refused mark is not an
    // error (`markApplied` says).
    static std::unique_ptr<UdpSocket> create(quint16 family, Result* error = nullptr);

    quint16 family() const { return fam; }
    int descriptor() const { return fd; }
    bool markApplied() const { return marked; }

    // Binds to the family's wildcard address and `port` (0: the system picks).
    Result bindAny(quint16 port = 0);
    // SO_SNDBUF; the kernel may double the value it reports back.
    Result setSendBuffer(int bytes);
    Result sendBuffer(int* bytes) const;
    // Sends of this socket leave through interface `ifIndex` only; 0 lifts the
    // pin. Returns 0, or the Win32 code (1168 for an unknown index).
    Result pinToInterface(quint32 ifIndex);
    // The local port in host order; 0 before the first send or bind.
    quint16 localPort() const;

    // One datagram to `to` (port in network order). 0 on success,
    // OrvoError::WouldBlock when the send buffer is full, otherwise the Win32 code.
    Result sendTo(const SocketAddress& to, const void* data, size_t len);
    // One waiting datagram into `buffer`: its length, or -1 when none waits or
    // the receive failed. `from` gets the source (port in network order).
    qint64 receiveFrom(void* buffer, size_t capacity, SocketAddress* from);
    // Waits up to `timeoutMs` for room in the send buffer.
    bool waitWritable(int timeoutMs) const;

private:
    UdpSocket(int fd, quint16 family, bool marked);

    int fd = -1;
    quint16 fam = FamilyV4;
    bool marked = false;
};

} // namespace OrvoPlatform
