// IPv4 stream and datagram sockets without Qt (socket(2), tcp(7), udp(7),
// poll(2)), shared by the Qt-free tun2socks and the service's probes. Results
// are errno values (0 success) so a program without the Win32 table can print
// them; Qt callers map them with win32FromErrno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OrvoPlatform {

// An IPv4 address and port, both in host byte order.
struct Ip4Endpoint
{
    uint32_t address = 0;
    uint16_t port = 0;
};

class IpSocket
{
public:
    enum class Kind
    {
        Stream,
        Datagram,
    };

    IpSocket() = default;
    ~IpSocket();
    IpSocket(IpSocket&& other) noexcept;
    IpSocket& operator=(IpSocket&& other) noexcept;
    IpSocket(const IpSocket&) = delete;
    IpSocket& operator=(const IpSocket&) = delete;

    // A new IPv4 socket (close-on-exec); 0 or the errno of socket(2).
    static int open(Kind kind, IpSocket* out);

    bool valid() const { return fd >= 0; }
    int descriptor() const { return fd; }
    void close();

    int setNonBlocking(bool on);
    int setReuseAddress();
    int setNoDelay();
    // SO_LINGER with a zero time: close() then resets the connection.
    int setResetOnClose();
    int setBuffers(int bytes);

    int bind(Ip4Endpoint local);
    int listen(int backlog);
    // 0 with the new socket; EAGAIN on a non-blocking socket with none waiting.
    int accept(IpSocket* out, Ip4Endpoint* peer);
    // 0 when connected, EINPROGRESS for a pending non-blocking connect, else errno.
    int connect(Ip4Endpoint remote);
    // The result of a finished non-blocking connect (SO_ERROR).
    int pendingError() const;
    int localEndpoint(Ip4Endpoint* out) const;
    int peerEndpoint(Ip4Endpoint* out) const;

    // poll(2) for one condition: 1 ready, 0 timed out, negative errno. A hang-up
    // or error counts as ready so the next call sees it.
    int waitReadable(int timeoutMs) const;
    int waitWritable(int timeoutMs) const;

    // Bytes moved, 0 at the peer's end of stream (receive), or negative errno.
    long send(const void* data, size_t length);
    long receive(void* buffer, size_t capacity);
    long sendTo(const void* data, size_t length, Ip4Endpoint to);
    long receiveFrom(void* buffer, size_t capacity, Ip4Endpoint* from);
    int shutdownWrite();
    // Ends both directions: a thread blocked on the socket returns.
    int shutdownBoth();

private:
    explicit IpSocket(int descriptor) : fd(descriptor) {}
    int fd = -1;
};

// Waits until one of two sockets is readable: bit 0 for `a`, bit 1 for `b`,
// 0 on time-out, negative errno on failure.
int waitEitherReadable(const IpSocket& a, const IpSocket& b, int timeoutMs);

// Whether 127.0.0.1:`port` can be bound for TCP. SO_REUSEADDR is set so a port
// left in TIME_WAIT by the last session counts as free. Returns the errno of
// socket(2) (0 when the socket opened); `*bindError` gets the errno of bind(2),
// 0 when the port is free.
int checkTcpPortFree(uint16_t port, int* bindError);

// Parses dotted IPv4 text into host order; false when it is not one.
bool parseIp4(const char* text, uint32_t* out);

} // namespace OrvoPlatform
