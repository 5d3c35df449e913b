// socket(2), bind(2), accept4(2), connect(2), poll(2), tcp(7) TCP_NODELAY,
// socket(7) SO_REUSEADDR / SO_LINGER / SO_ERROR.
#include "platform/ip-socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Swaps the header's host byte order for the network order the kernel wants; port 80 (0x0050) is
// stored as the bytes 00 50. The braces zero sin_zero too.
sockaddr_in toSockaddr(Ip4Endpoint e)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(e.port);
    in.sin_addr.s_addr = htonl(e.address);
    return in;
}

Ip4Endpoint fromSockaddr(const sockaddr_in& in)
{
    return {ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

// For calls that return 0 or -1. The system call is made in the argument itself, so nothing can
// overwrite errno before it is read.
int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

// Packs count and error into one value: 12 bytes moved gives 12, a failure with errno 104 gives
// -104.
long byteResult(ssize_t n)
{
    return n >= 0 ? long(n) : -long(errno);
}

int waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    // A signal only restarts the wait. A negative timeoutMs waits without limit, which connect()
    // uses.
    for (;;) {
        const int rc = ::poll(&p, 1, timeoutMs);
        if (rc >= 0) return rc > 0 ? 1 : 0;
        if (errno != EINTR) return -errno;
    }
}

int setInt(int fd, int level, int option, int value)
{
    return result(::setsockopt(fd, level, option, &value, sizeof value));
}

} // namespace

IpSocket::~IpSocket()
{
    close();
}

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
IpSocket::IpSocket(IpSocket&& other) noexcept : fd(other.fd)
{
    other.fd = -1;
}

IpSocket& IpSocket::operator=(IpSocket&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep -1.
    if (this != &other) {
        close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

// On success the move assignment closes whatever `*out` held before; on failure `*out` is left as
// it was.
int IpSocket::open(Kind kind, IpSocket* out)
{
    const int type = (kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
    const int s = ::socket(AF_INET, type, 0);
    if (s < 0) return errno;
    *out = IpSocket(s);
    return 0;
}

// Resetting fd makes a second call do nothing. The destructor relies on that, since it calls this
// again after an explicit close().
void IpSocket::close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int IpSocket::setNonBlocking(bool on)
{
    // The other status flags are read first and written back, because F_SETFL replaces the whole
    // set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    return result(::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int IpSocket::setReuseAddress()
{
    return setInt(fd, SOL_SOCKET, SO_REUSEADDR, 1);
}

int IpSocket::setNoDelay()
{
    return setInt(fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

int IpSocket::setResetOnClose()
{
    const linger l{1, 0};
    return result(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int IpSocket::setBuffers(int bytes)
{
    // Both sizes are tried even when the first fails; the first error is the one returned.
    const int a = setInt(fd, SOL_SOCKET, SO_SNDBUF, bytes);
    const int b = setInt(fd, SOL_SOCKET, SO_RCVBUF, bytes);
    return a ? a : b;
}

int IpSocket::bind(Ip4Endpoint local)
{
    const sockaddr_in in = toSockaddr(local);
    return result(::bind(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in));
}

int IpSocket::listen(int backlog)
{
    return result(::listen(fd, backlog));
}

int IpSocket::accept(IpSocket* out, Ip4Endpoint* peer)
{
    sockaddr_in in{};
    socklen_t len = sizeof in;
    int s;
    // The new socket gets close-on-exec here because it does not take it from the listener. On
    // Linux it does not take O_NONBLOCK either, so it starts out blocking.
    do {
        s = ::accept4(fd, reinterpret_cast<sockaddr*>(&in), &len, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    // Callers need to test for EAGAIN alone, even where the two constants differ.
    if (s < 0) return errno == EWOULDBLOCK ? EAGAIN : errno;
    *out = IpSocket(s);
    if (peer) *peer = fromSockaddr(in);
    return 0;
}

int IpSocket::connect(Ip4Endpoint remote)
{
    const sockaddr_in in = toSockaddr(remote);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0) return 0;
    if (errno != EINTR) return errno;
    // An interrupted connect goes on by itself; calling it again would only say so.
    if (const int rc = waitFor(fd, POLLOUT, -1); rc < 0) return -rc;
    // Writable only means that the attempt has ended; whether it succeeded or was refused is in
    // SO_ERROR.
    return pendingError();
}

// Reading SO_ERROR also clears it, so a second call returns 0 until another error arrives. A
// failing getsockopt(2) is returned through the same value.
int IpSocket::pendingError() const
{
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
    return error;
}

int IpSocket::localEndpoint(Ip4Endpoint* out) const
{
    sockaddr_in in{};
    socklen_t len = sizeof in;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &len) != 0) return errno;
    *out = fromSockaddr(in);
    return 0;
}

int IpSocket::peerEndpoint(Ip4Endpoint* out) const
{
    sockaddr_in in{};
    socklen_t len = sizeof in;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&in), &len) != 0) return errno;
    *out = fromSockaddr(in);
    return 0;
}

int IpSocket::waitReadable(int timeoutMs) const
{
    return waitFor(fd, POLLIN, timeoutMs);
}

int IpSocket::waitWritable(int timeoutMs) const
{
    return waitFor(fd, POLLOUT, timeoutMs);
}

// MSG_NOSIGNAL turns a write to a closed peer into -EPIPE instead of a SIGPIPE that would end the
// process. The count may be less than `length`; sending the rest is up to the caller.
long IpSocket::send(const void* data, size_t length)
{
    ssize_t n;
    do {
        n = ::send(fd, data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return byteResult(n);
}

long IpSocket::receive(void* buffer, size_t capacity)
{
    ssize_t n;
    do {
        n = ::recv(fd, buffer, capacity, 0);
    } while (n < 0 && errno == EINTR);
    return byteResult(n);
}

long IpSocket::sendTo(const void* data, size_t length, Ip4Endpoint to)
{
    const sockaddr_in in = toSockaddr(to);
    return byteResult(
        ::sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&in), sizeof in));
}

// One call takes one datagram, and what exceeds `capacity` is dropped by the kernel. `from` may be
// null and is filled only on success.
long IpSocket::receiveFrom(void* buffer, size_t capacity, Ip4Endpoint* from)
{
    sockaddr_in in{};
    socklen_t len = sizeof in;
    const ssize_t n = ::recvfrom(fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&in), &len);
    if (n >= 0 && from) *from = fromSockaddr(in);
    return byteResult(n);
}

int IpSocket::shutdownWrite()
{
    return result(::shutdown(fd, SHUT_WR));
}

// The descriptor stays open, so its number cannot be reused while another thread is still inside a
// call on it; close() is still needed afterwards.
int IpSocket::shutdownBoth()
{
    return result(::shutdown(fd, SHUT_RDWR));
}

int waitEitherReadable(const IpSocket& a, const IpSocket& b, int timeoutMs)
{
    pollfd p[2] = {{a.descriptor(), POLLIN, 0}, {b.descriptor(), POLLIN, 0}};
    for (;;) {
        const int rc = ::poll(p, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -errno;
        // Tests all of revents, so a hang-up or error sets the bit as well; both sockets ready
        // gives 3. A closed socket has descriptor -1, which poll(2) skips, so its bit stays 0.
        return (p[0].revents ? 1 : 0) | (p[1].revents ? 2 : 0);
    }
}

int checkTcpPortFree(uint16_t port, int* bindError)
{
    // Closed by its destructor on every return, which gives the port up again. When the socket
    // cannot be opened, `*bindError` is not written.
    IpSocket s;
    if (const int rc = IpSocket::open(IpSocket::Kind::Stream, &s)) return rc;
    s.setReuseAddress();
    *bindError = s.bind({INADDR_LOOPBACK, port});
    return 0;
}

bool parseIp4(const char* text, uint32_t* out)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text, &a) != 1) return false;
    *out = ntohl(a.s_addr);
    return true;
}

} // namespace OrvoPlatform
