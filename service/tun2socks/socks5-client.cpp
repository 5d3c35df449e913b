#include "service/tun2socks/socks5-client.h"

#include <chrono>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;

namespace OrvoTun2socks {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool receiveExactly(IpSocket& s, uint8_t* buffer, size_t length, Clock::time_point deadline)
{
    size_t got = 0;
    while (got < length) {
        const int left = remainingMs(deadline);
        if (left == 0 || s.waitReadable(left) != 1) return false;
        const long n = s.receive(buffer + got, length - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

bool sendAll(IpSocket& s, const uint8_t* data, size_t length)
{
    return s.send(data, length) == long(length); // a blocking stream takes a short request whole
}

bool openProxy(Ip4Endpoint proxy, Clock::time_point deadline, IpSocket* s, const char** why)
{
    if (IpSocket::open(IpSocket::Kind::Stream, s) != 0) return (*why = "socket failed"), false;
    s->setNonBlocking(true);
    const int rc = s->connect(proxy);
    if (rc != 0 && (rc != EINPROGRESS || s->waitWritable(remainingMs(deadline)) != 1 || s->pendingError()))
        return (*why = "proxy refused or unreachable"), false;
    s->setNonBlocking(false);
    s->setNoDelay();
    const uint8_t greeting[] = {5, 1, 0};
    uint8_t answer[2];
    if (!sendAll(*s, greeting, sizeof greeting) || !receiveExactly(*s, answer, 2, deadline))
        return (*why = "proxy greeting failed"), false;
    if (answer[0] != 5 || answer[1] != 0) return (*why = "proxy wants authentication"), false;
    return true;
}

// Sends a request and reads its reply up to the bound address.
bool request(IpSocket& s, uint8_t command, FlowAddress target, Clock::time_point deadline, Ip4Endpoint* bound,
             const char** why)
{
    uint8_t req[10] = {5, command, 0, 1};
    encodeUdpHeader(target, req); // the same address layout, after three leading bytes
    req[0] = 5;
    req[1] = command;
    req[2] = 0;
    uint8_t head[4];
    if (!sendAll(s, req, sizeof req) || !receiveExactly(s, head, 4, deadline))
        return (*why = "proxy request failed"), false;
    if (head[1] != 0) return (*why = "proxy refused the request"), false;
    uint8_t rest[262];
    size_t more = head[3] == 1 ? 6 : head[3] == 4 ? 18 : 0;
    if (head[3] == 3) {
        if (!receiveExactly(s, rest, 1, deadline)) return (*why = "proxy reply cut short"), false;
        more = size_t(rest[0]) + 2;
    }
    if (more == 0 || !receiveExactly(s, rest, more, deadline)) return (*why = "proxy reply cut short"), false;
    if (head[3] == 1 && bound) {
        bound->address = uint32_t(rest[0]) << 24 | uint32_t(rest[1]) << 16 | uint32_t(rest[2]) << 8 | rest[3];
        bound->port = uint16_t(rest[4] << 8 | rest[5]);
    }
    return true;
}

} // namespace

void encodeUdpHeader(FlowAddress destination, uint8_t* out)
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
    out[3] = 1;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(destination.address >> (24 - 8 * i));
    out[8] = uint8_t(destination.port >> 8);
    out[9] = uint8_t(destination.port);
}

bool decodeUdpHeader(const uint8_t* data, size_t length, FlowAddress* from, size_t* headerLength)
{
    if (length < kUdpHeaderV4 || data[2] != 0 || data[3] != 1) return false;
    from->address = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    from->port = uint16_t(data[8] << 8 | data[9]);
    *headerLength = kUdpHeaderV4;
    return true;
}

bool socksConnect(Ip4Endpoint proxy, FlowAddress destination, int timeoutMs, IpSocket* out, const char** why)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    IpSocket s;
    if (!openProxy(proxy, deadline, &s, why) || !request(s, 1, destination, deadline, nullptr, why))
        return false;
    *out = std::move(s);
    return true;
}

bool socksUdpAssociate(Ip4Endpoint proxy, int timeoutMs, IpSocket* control, Ip4Endpoint* relay,
                       const char** why)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    IpSocket s;
    Ip4Endpoint bound;
    if (!openProxy(proxy, deadline, &s, why) || !request(s, 3, FlowAddress{}, deadline, &bound, why))
        return false;
    if (bound.address == 0) bound.address = proxy.address; // "the address the request came to"
    *relay = bound;
    *control = std::move(s);
    return true;
}

} // namespace OrvoTun2socks
