// A non-blocking UDP socket for a tunnel's own datagrams (socket(2), udp(7)):
// pinned to the physical interface with IP_UNICAST_IF / IPV6_UNICAST_IF
// (ip(7), ipv6(7)) so the tunnel's catch-all routes never capture it, and
// marked (SO_MARK, socket(7)) so the kill switch lets it out.
#pragma once

#include "platform/filter-engine.h"
#include "platform/result.h"
#include "platform/socket-address.h"
#include "platform/udp-batch-sender.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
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

    // One datagram of a batch to send.
    using Outgoing = UdpBatchSender::Datagram;
    // One received datagram of a batch. With coalescing on, the kernel may
    // join datagrams of one flow: `segment` is then each one's length (the
    // last may be shorter); otherwise `segment` equals `len`.
    struct Incoming
    {
        size_t len = 0;
        size_t segment = 0;
        SocketAddress from;
    };
    // Largest batch either call takes at once.
    static constexpr int kMaxBatch = 64;

    // Sends `count` datagrams to `to` in order with sendmmsg(2); runs of equal
    // length go as one segmented send (UDP_SEGMENT, udp(7)) while the kernel
    // takes them, and when it refuses one the socket falls back to datagram
    // by datagram for good. 0 when all left; otherwise the error of the first
    // that did not (OrvoError::WouldBlock for a full buffer). `*sent` gets how
    // many left either way.
    Result sendBatch(const SocketAddress& to, const Outgoing* datagrams, size_t count, size_t* sent);
    // Up to `count` (at most kMaxBatch) waiting datagrams with recvmmsg(2),
    // datagram i into buffers[i] of `capacity` bytes each (65535 holds any
    // coalesced one). The number received, 0 when none waits, -1 on failure.
    int receiveBatch(uint8_t* const* buffers, size_t capacity, Incoming* out, int count);
    // Asks the kernel to coalesce received datagrams (UDP_GRO); false when it
    // refuses or offloads were refused.
    bool enableReceiveCoalescing();
    // No segmented sends nor coalesced receives from now on (tests, and a
    // kernel or route that cannot do them).
    void refuseOffloads();
    bool sendSegmentation() const { return batchSender.segmenting(); }
    bool receiveCoalescing() const { return coalescing; }

private:
    UdpSocket(int fd, quint16 family, bool marked);

    int fd = -1;
    quint16 fam = FamilyV4;
    bool marked = false;
    UdpBatchSender batchSender;
    bool coalescing = false;
    bool offloadsRefused = false;
};

} // namespace OrvoPlatform
