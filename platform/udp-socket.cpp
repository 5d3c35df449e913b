// socket(2), udp(7), ip(7) IP_UNICAST_IF, ipv6(7) IPV6_UNICAST_IF, socket(7) SO_MARK;
// recvmmsg(2) with UDP_GRO (udp(7)); batched sends through UdpBatchSender.
#include "platform/udp-socket.h"
#include "platform/udp-batch-receiver.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

socklen_t toSockaddr(const SocketAddress& a, sockaddr_storage* out)
{
    std::memset(out, 0, sizeof *out);
    if (a.isV6()) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = a.port;
        in6->sin6_scope_id = a.scopeId;
        std::memcpy(&in6->sin6_addr, a.bytes.data(), 16);
        return sizeof(sockaddr_in6);
    }
    auto* in = reinterpret_cast<sockaddr_in*>(out);
    in->sin_family = AF_INET;
    in->sin_port = a.port;
    std::memcpy(&in->sin_addr, a.bytes.data(), 4);
    return sizeof(sockaddr_in);
}

SocketAddress fromSockaddr(const sockaddr_storage& ss)
{
    SocketAddress a;
    if (ss.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&ss);
        a.family = FamilyV6;
        a.port = in6->sin6_port;
        a.scopeId = in6->sin6_scope_id;
        std::memcpy(a.bytes.data(), &in6->sin6_addr, 16);
    } else if (ss.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&ss);
        a.family = FamilyV4;
        a.port = in->sin_port;
        std::memcpy(a.bytes.data(), &in->sin_addr, 4);
    }
    return a;
}

int lastError()
{
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? OrvoError::WouldBlock : win32FromErrno(errno);
}

} // namespace

UdpSocket::UdpSocket(int fd, quint16 family, bool marked) : fd(fd), fam(family), marked(marked) {}

UdpSocket::~UdpSocket()
{
    if (fd >= 0) ::close(fd);
}

std::unique_ptr<UdpSocket> UdpSocket::create(quint16 family, Result* error)
{
    if (family != FamilyV4 && family != FamilyV6) {
        if (error) *error = Result(win32FromErrno(EINVAL), QStringLiteral("no such address family"));
        return nullptr;
    }
    const int af = family == FamilyV6 ? AF_INET6 : AF_INET;
    const int fd = ::socket(af, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        if (error) *error = Result::fromErrno(QStringLiteral("socket"), errno);
        return nullptr;
    }
    const quint32 mark = kPermitSocketMark;
    const bool marked = ::setsockopt(fd, SOL_SOCKET, SO_MARK, &mark, sizeof mark) == 0;
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd, family, marked));
}

Result UdpSocket::bindAny(quint16 port)
{
    SocketAddress any = SocketAddress::anyOf(fam);
    any.port = htons(port);
    sockaddr_storage ss;
    const socklen_t len = toSockaddr(any, &ss);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 ? 0 : win32FromErrno(errno);
}

Result UdpSocket::setSendBuffer(int bytes)
{
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 ? 0 : win32FromErrno(errno);
}

Result UdpSocket::sendBuffer(int* bytes) const
{
    socklen_t len = sizeof *bytes;
    return ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, bytes, &len) == 0 ? 0 : win32FromErrno(errno);
}

Result UdpSocket::pinToInterface(quint32 ifIndex)
{
    // Linux reads both options' index in network byte order.
    const quint32 value = htonl(ifIndex);
    const int level = fam == FamilyV6 ? IPPROTO_IPV6 : IPPROTO_IP;
    const int option = fam == FamilyV6 ? IPV6_UNICAST_IF : IP_UNICAST_IF;
    if (::setsockopt(fd, level, option, &value, sizeof value) == 0) return 0;
    return win32FromErrno(errno == EADDRNOTAVAIL ? ENODEV : errno);
}

quint16 UdpSocket::localPort() const
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    return ntohs(fromSockaddr(ss).port);
}

Result UdpSocket::sendTo(const SocketAddress& to, const void* data, size_t len)
{
    sockaddr_storage ss;
    const socklen_t sl = toSockaddr(to, &ss);
    ssize_t n;
    do {
        n = ::sendto(fd, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ss), sl);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? 0 : lastError();
}

qint64 UdpSocket::receiveFrom(void* buffer, size_t capacity, SocketAddress* from)
{
    sockaddr_storage ss{};
    socklen_t sl = sizeof ss;
    ssize_t n;
    do {
        n = ::recvfrom(fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&ss), &sl);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (from) *from = fromSockaddr(ss);
    return n;
}

bool UdpSocket::waitWritable(int timeoutMs) const
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT);
}

#ifndef UDP_GRO
constexpr int UDP_GRO = 104;
#endif

Result UdpSocket::sendBatch(const SocketAddress& to, const Outgoing* datagrams, size_t count, size_t* sent)
{
    sockaddr_storage ss;
    const socklen_t sl = toSockaddr(to, &ss);
    const int e = batchSender.send(fd, &ss, sl, datagrams, count, sent);
    if (e == 0) return 0;
    return (e == EAGAIN || e == EWOULDBLOCK) ? OrvoError::WouldBlock : win32FromErrno(e);
}

int UdpSocket::receiveBatch(uint8_t* const* buffers, size_t capacity, Incoming* out, int count)
{
    UdpBatchReceiver::Received got[UdpBatchReceiver::kMaxBatch];
    const int r = UdpBatchReceiver::receive(fd, buffers, capacity, got, count);
    if (r < 0) return -1;
    for (int i = 0; i < r; ++i) {
        out[i].len = got[i].len;
        out[i].segment = got[i].segment;
        out[i].from = fromSockaddr(got[i].from);
    }
    return r;
}

bool UdpSocket::enableReceiveCoalescing()
{
    if (offloadsRefused) return false;
    const int on = 1;
    coalescing = ::setsockopt(fd, SOL_UDP, UDP_GRO, &on, sizeof on) == 0;
    return coalescing;
}

void UdpSocket::refuseOffloads()
{
    offloadsRefused = true;
    batchSender.refuseSegmentation();
    if (coalescing) {
        const int off = 0;
        ::setsockopt(fd, SOL_UDP, UDP_GRO, &off, sizeof off);
        coalescing = false;
    }
}

} // namespace OrvoPlatform
