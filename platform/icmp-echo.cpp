// icmp(7), raw(7); the echo messages of RFC 792 and the checksum of RFC 1071.
#include "platform/icmp-echo.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace OrvoPlatform {

namespace {

constexpr quint8 kEchoReply = 0;
constexpr quint8 kEchoRequest = 8;
constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinIpHeaderSize = 20;
constexpr quint8 kProtocolIcmp = 1;
// Room for an IP header with every option, the ICMP header and a large payload.
constexpr size_t kReceiveSize = 2048;

using Clock = std::chrono::steady_clock;

quint16 readU16(const quint8* p)
{
    return quint16(p[0] << 8 | p[1]);
}

quint32 readAddress(const quint8* p)
{
    // memcpy needs no alignment and keeps network byte order, so the value compares directly with
    // s_addr.
    quint32 a = 0;
    std::memcpy(&a, p, 4);
    return a;
}

// The checksum field must still be zero when this runs. Identifier 1, sequence 2 and no payload
// sum to 0x0800 + 0 + 1 + 2 = 0x0803, giving 0xF7FC.
quint16 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    const auto* p = reinterpret_cast<const quint8*>(data.constData());
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += readU16(p + i);
    // An odd last byte counts as the high half of a word padded with zero.
    if (data.size() % 2) sum += quint32(p[data.size() - 1]) << 8;
    // Carries are folded back into the low 16 bits: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// Identifiers and sequences differ between the parallel probes of this process;
// the start differs between processes sharing a namespace.
quint16 nextNumber()
{
    static std::atomic<quint32> counter{quint32(::getpid()) * 2654435761u};
    // The low 16 bits repeat after 65536 calls; echo() takes two numbers, so a pair comes back
    // after 32768 probes.
    return quint16(counter.fetch_add(1) & 0xFFFF);
}

// Owns the descriptor, so each early return in echo() closes it.
class EchoSocket
{
public:
    ~EchoSocket()
    {
        if (fd >= 0) ::close(fd);
    }
    int open(IcmpEcho::SocketKind kind);
    int fd = -1;
    bool raw = false;
};

int EchoSocket::open(IcmpEcho::SocketKind kind)
{
    if (kind != IcmpEcho::SocketKind::Datagram) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
        if (fd >= 0) {
            raw = true;
            // Only echo replies reach this socket, not the namespace's other ICMP traffic.
            icmp_filter filter{};
            // A set bit blocks that ICMP type; for type 0 the mask is 0xFFFFFFFE. isReplyTo checks
            // the type again, so matching does not rest on this filter.
            filter.data = ~(1u << ICMP_ECHOREPLY);
            ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
            return OrvoError::Success;
        }
        // With Any, a raw socket that fails for whatever reason leads on to the datagram socket,
        // and the caller then sees the second error.
        if (kind == IcmpEcho::SocketKind::Raw) return win32FromErrno(errno);
    }
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    return fd >= 0 ? OrvoError::Success : win32FromErrno(errno);
}

sockaddr_in toSockaddr(quint32 address)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    return in;
}

// A datagram socket's identifier is its local port, chosen by the kernel at the first send.
quint16 datagramIdentifier(int fd)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

struct Wait
{
    // Held by reference: the socket must outlive the wait.
    const EchoSocket& socket;
    quint32 target;
    quint16 identifier;
    quint16 sequence;
    Clock::time_point deadline;
};

// 0 once the reply is in, 1460 at the deadline, another code when the socket fails.
int awaitReply(const Wait& w)
{
    quint8 buffer[kReceiveSize];
    // The deadline is fixed and the time left is worked out anew each round, so unrelated packets
    // cannot lengthen the wait.
    for (;;) {
        // Rounded up, so the wait never ends before the full time-out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(w.deadline - Clock::now());
        if (left.count() <= 0) return OrvoError::Timeout;
        pollfd p{w.socket.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno != EINTR) return win32FromErrno(errno);
        // A time-out or an interrupted poll goes back to the top, where the deadline check
        // decides.
        if (ready <= 0) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(w.socket.fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // poll may announce a packet that is gone by the time it is read; the non-blocking
            // receive then gives EAGAIN and waiting resumes.
            if (errno == EAGAIN || errno == EINTR) continue;
            return win32FromErrno(errno);
        }
        if (IcmpEcho::isReplyTo(buffer, size_t(n), w.socket.raw, from.sin_addr.s_addr, w.target, w.identifier,
                                w.sequence))
            return OrvoError::Success;
    }
}

} // namespace

QByteArray IcmpEcho::request(quint16 identifier, quint16 sequence, const QByteArray& payload)
{
    // Zero filling also sets the code and leaves the checksum field zero for the sum, which is
    // written in last.
    QByteArray message(qsizetype(kIcmpHeaderSize), '\0');
    message[0] = char(kEchoRequest);
    message[4] = char(identifier >> 8);
    message[5] = char(identifier & 0xFF);
    message[6] = char(sequence >> 8);
    message[7] = char(sequence & 0xFF);
    message += payload;
    const quint16 sum = checksum(message);
    message[2] = char(sum >> 8);
    message[3] = char(sum & 0xFF);
    return message;
}

bool IcmpEcho::isReplyTo(const quint8* packet, size_t length, bool withIpHeader, quint32 from,
                         quint32 expectedSource, quint16 identifier, quint16 sequence)
{
    if (from != expectedSource) return false;
    size_t offset = 0;
    if (withIpHeader) {
        if (length < kMinIpHeaderSize || (packet[0] >> 4) != 4) return false;
        // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20 bytes,
        // and options raise it to at most 60.
        offset = size_t(packet[0] & 0x0F) * 4;
        if (offset < kMinIpHeaderSize || packet[9] != kProtocolIcmp) return false;
        if (readAddress(packet + 12) != expectedSource) return false;
    }
    // Guards the reads up to icmp + 7 below, for raw and datagram packets alike.
    if (length < offset + kIcmpHeaderSize) return false;
    const quint8* icmp = packet + offset;
    return icmp[0] == kEchoReply && icmp[1] == 0 && readU16(icmp + 4) == identifier &&
           readU16(icmp + 6) == sequence;
}

Result IcmpEcho::echo(const SocketAddress& target, const QByteArray& payload, int timeoutMs,
                      quint32* roundTripMs, SocketKind kind)
{
    if (!target.isV4()) return OrvoError::InvalidParameter;
    EchoSocket socket;
    if (const int rc = socket.open(kind)) return rc;
    const quint32 address = readAddress(target.bytes.data());
    quint16 identifier = nextNumber();
    const quint16 sequence = nextNumber();
    const QByteArray message = request(identifier, sequence, payload);
    const sockaddr_in to = toSockaddr(address);
    // Taken before the send, so one starting point serves both the deadline and the measured round
    // trip.
    const Clock::time_point start = Clock::now();
    if (::sendto(socket.fd, message.constData(), size_t(message.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return win32FromErrno(errno);
    // The kernel puts the socket's local port in place of the identifier sent, so the reply
    // carries that port. It is read after sendto because an unbound socket has none before.
    if (!socket.raw) identifier = datagramIdentifier(socket.fd);
    const int rc =
        awaitReply({socket, address, identifier, sequence, start + std::chrono::milliseconds(timeoutMs)});
    // The round trip is cut to whole milliseconds, 1.9 ms giving 1, and is left untouched on
    // failure.
    if (rc == OrvoError::Success)
        *roundTripMs =
            quint32(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return rc;
}

} // namespace OrvoPlatform
