// socket(2) AF_INET6 with IPV6_V6ONLY 0 (ipv6(7)), recvfrom(2), sendto(2),
// SO_RCVBUF / SO_SNDBUF (socket(7)), inet_pton(3) and inet_ntop(3); recvmmsg(2)
// with UDP_GRO (udp(7)); batched sends through UdpBatchSender, poll(2).
#include "platform/dual-stack-udp.h"
#include "platform/udp-batch-receiver.h"
#include "platform/udp-offload-options.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
constexpr int kBufferBytes = 4 << 20;

// The socket's own family: v4-mapped addresses become plain IPv4 on an IPv4
// socket; 0 when an IPv6 address cannot be reached from one.
socklen_t toSockaddr(const UdpEndpoint& e, bool v4Only, sockaddr_storage* out)
{
    if (v4Only) {
        if (!e.isV4() && e.address != std::array<uint8_t, 16>{}) return 0;
        auto* in = reinterpret_cast<sockaddr_in*>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(e.port);
        std::memcpy(&in->sin_addr, e.address.data() + 12, 4);
        return sizeof *in;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(e.port);
    std::memcpy(&in6->sin6_addr, e.address.data(), 16);
    return sizeof *in6;
}

void fromSockaddr(const sockaddr_storage& in, UdpEndpoint* out)
{
    *out = UdpEndpoint();
    if (in.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&in);
        std::memcpy(out->address.data(), kMappedPrefix, 12);
        std::memcpy(out->address.data() + 12, &v4->sin_addr, 4);
        out->port = ntohs(v4->sin_port);
        return;
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&in);
    std::memcpy(out->address.data(), &v6->sin6_addr, 16);
    out->port = ntohs(v6->sin6_port);
}

long byteResult(ssize_t n)
{
    return n >= 0 ? long(n) : -long(errno);
}

} // namespace

bool UdpEndpoint::isV4() const
{
    return std::memcmp(address.data(), kMappedPrefix, 12) == 0;
}

std::string UdpEndpoint::text() const
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (isV4()) {
        ::inet_ntop(AF_INET, address.data() + 12, buf, sizeof buf);
        return std::string(buf) + ":" + std::to_string(port);
    }
    ::inet_ntop(AF_INET6, address.data(), buf, sizeof buf);
    return "[" + std::string(buf) + "]:" + std::to_string(port);
}

size_t parseIpAddress(const std::string& text, uint8_t out[16])
{
    if (::inet_pton(AF_INET, text.c_str(), out) == 1) return 4;
    if (::inet_pton(AF_INET6, text.c_str(), out) == 1) return 16;
    return 0;
}

DualStackUdp::~DualStackUdp()
{
    close();
}

// A kernel without IPv6 (ipv6.disable=1) still gets an IPv4 socket.
int DualStackUdp::open(uint16_t port)
{
    int f = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    v4Only = f < 0 && errno == EAFNOSUPPORT;
    if (v4Only) f = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (f < 0) return errno;
    const int off = 0, size = kBufferBytes;
    ::setsockopt(f, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(f, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    UdpEndpoint any;
    any.port = port;
    sockaddr_storage local{};
    const socklen_t len = toSockaddr(any, v4Only, &local);
    if ((!v4Only && ::setsockopt(f, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) ||
        ::bind(f, reinterpret_cast<const sockaddr*>(&local), len) != 0) {
        const int e = errno;
        ::close(f);
        return e;
    }
    fd = f;
    return 0;
}

void DualStackUdp::close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

uint16_t DualStackUdp::localPort() const
{
    sockaddr_storage in{};
    socklen_t len = sizeof in;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &len) != 0) return 0;
    UdpEndpoint e;
    fromSockaddr(in, &e);
    return e.port;
}

long DualStackUdp::receiveFrom(void* buffer, size_t capacity, UdpEndpoint* from)
{
    sockaddr_storage in{};
    socklen_t len = sizeof in;
    ssize_t n;
    do {
        n = ::recvfrom(fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&in), &len);
    } while (n < 0 && errno == EINTR);
    if (n >= 0 && from) fromSockaddr(in, from);
    return byteResult(n);
}

long DualStackUdp::sendTo(const void* data, size_t length, const UdpEndpoint& to)
{
    sockaddr_storage out{};
    const socklen_t len = toSockaddr(to, v4Only, &out);
    if (len == 0) return -long(EAFNOSUPPORT);
    ssize_t n;
    do {
        n = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&out), len);
    } while (n < 0 && errno == EINTR);
    return byteResult(n);
}

int DualStackUdp::sendBatch(const UdpEndpoint& to, const Datagram* datagrams, size_t count, size_t* sent)
{
    sockaddr_storage out{};
    const socklen_t len = toSockaddr(to, v4Only, &out);
    if (len == 0) return (*sent = 0), EAFNOSUPPORT;
    return batchSender.send(fd, &out, len, datagrams, count, sent);
}

bool DualStackUdp::waitWritable(int timeoutMs) const
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT);
}

bool DualStackUdp::enableReceiveCoalescing()
{
    const int on = 1;
    return ::setsockopt(fd, SOL_UDP, UDP_GRO, &on, sizeof on) == 0;
}

int DualStackUdp::receiveBatch(uint8_t* const* buffers, size_t capacity, Incoming* out, int count)
{
    UdpBatchReceiver::Received got[UdpBatchReceiver::kMaxBatch];
    const int r = UdpBatchReceiver::receive(fd, buffers, capacity, got, count);
    if (r < 0) return r;
    for (int i = 0; i < r; ++i) {
        out[i].len = got[i].len;
        out[i].segment = got[i].segment;
        fromSockaddr(got[i].from, &out[i].from);
    }
    return r;
}

} // namespace OrvoPlatform
