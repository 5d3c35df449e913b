// One UDP socket for IPv4 and IPv6 (ipv6(7) with IPV6_V6ONLY off): IPv4 peers
// appear as v4-mapped addresses. Non-blocking; results are errno values (0
// success) or, for the transfers, bytes moved or a negative errno.
#pragma once

#include "platform/udp-batch-sender.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace OrvoPlatform {

// An address in IPv6 form (IPv4 as ::ffff:a.b.c.d) and a port in host order.
struct UdpEndpoint
{
    std::array<uint8_t, 16> address{};
    uint16_t port = 0;

    bool operator==(const UdpEndpoint& other) const = default;
    bool isV4() const;
    // "192.0.2.1:51820" or "[2001:db8::1]:51820".
    std::string text() const;
};

// Parses IPv4 dotted or IPv6 text into network-order bytes: 4 or 16 written,
// 0 when the text is neither.
size_t parseIpAddress(const std::string& text, uint8_t out[16]);

class DualStackUdp
{
public:
    DualStackUdp() = default;
    ~DualStackUdp();
    DualStackUdp(const DualStackUdp&) = delete;
    DualStackUdp& operator=(const DualStackUdp&) = delete;

    // Binds [::]:port for both families (0.0.0.0:port where the kernel has no
    // IPv6), non-blocking, with large buffers.
    int open(uint16_t port);
    void close();
    int descriptor() const { return fd; }
    uint16_t localPort() const;

    // EAGAIN (negative) when nothing is waiting.
    long receiveFrom(void* buffer, size_t capacity, UdpEndpoint* from);

    // A received datagram, or with coalescing a run of one flow's datagrams
    // of `segment` bytes each (the last may be shorter) back to back.
    struct Incoming
    {
        size_t len = 0;
        size_t segment = 0;
        UdpEndpoint from;
    };
    static constexpr int kMaxBatch = 64;
    // Asks for coalesced receives (UDP_GRO); false when the kernel refuses.
    bool enableReceiveCoalescing();
    // Up to `count` (at most kMaxBatch) datagrams into `buffers` of
    // `capacity` bytes each: how many, 0 when none is waiting, a negative
    // errno on failure.
    int receiveBatch(uint8_t* const* buffers, size_t capacity, Incoming* out, int count);
    long sendTo(const void* data, size_t length, const UdpEndpoint& to);

    using Datagram = UdpBatchSender::Datagram;
    // `count` datagrams to `to` in order, runs of equal length as segmented
    // sends while the kernel takes them (see UdpBatchSender): 0 when all left,
    // else the errno of the first that did not; `*sent` how many left.
    int sendBatch(const UdpEndpoint& to, const Datagram* datagrams, size_t count, size_t* sent);
    bool sendSegmentation() const { return batchSender.segmenting(); }
    // Datagram by datagram from now on (offloads refused).
    void refuseSendSegmentation() { batchSender.refuseSegmentation(); }
    // Waits up to `timeoutMs` for room in the send buffer.
    bool waitWritable(int timeoutMs) const;

private:
    int fd = -1;
    bool v4Only = false;
    UdpBatchSender batchSender;
};

} // namespace OrvoPlatform
