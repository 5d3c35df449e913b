#include "service/tun2socks/tcp-relay.h"

#include "service/tun2socks/socks5-client.h"
#include "service/tun2socks/tun2socks-log.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;

namespace OrvoTun2socks {

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr size_t kRelayBuffer = 256 * 1024;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sendAll(IpSocket& s, const uint8_t* data, long length)
{
    while (length > 0) {
        const long n = s.send(data, size_t(length));
        if (n <= 0) return false;
        data += n;
        length -= n;
    }
    return true;
}

// One direction; an end of stream is passed on as a half-close, an error
// ends both directions.
void pump(IpSocket& from, IpSocket& to)
{
    std::vector<uint8_t> buffer(kRelayBuffer);
    for (;;) {
        const long n = from.receive(buffer.data(), buffer.size());
        if (n == 0) {
            to.shutdownWrite();
            return;
        }
        if (n < 0 || !sendAll(to, buffer.data(), n)) {
            from.shutdownBoth();
            to.shutdownBoth();
            return;
        }
    }
}

} // namespace

void relayStreams(IpSocket a, IpSocket b)
{
    std::thread back([&] { pump(b, a); });
    pump(a, b);
    back.join();
}

int TcpRelay::listen(uint32_t address)
{
    if (const int rc = IpSocket::open(IpSocket::Kind::Stream, &listener)) return rc;
    listener.setReuseAddress();
    if (const int rc = listener.bind({address, 0})) return rc;
    if (const int rc = listener.listen(1024)) return rc;
    Ip4Endpoint local;
    if (const int rc = listener.localEndpoint(&local)) return rc;
    bound = {local.address, local.port};
    return 0;
}

void TcpRelay::start()
{
    std::thread([this] { acceptLoop(); }).detach();
}

void TcpRelay::acceptLoop()
{
    for (;;) {
        IpSocket client;
        Ip4Endpoint peer;
        const int rc = listener.accept(&client, &peer);
        if (rc == EMFILE || rc == ENFILE || rc == ENOBUFS || rc == ENOMEM) {
            logLine(LogLevel::Warning, "accept failed: %s", std::strerror(rc));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (rc != 0) continue;
        std::thread([this, c = std::move(client), peer]() mutable { serve(std::move(c), peer); }).detach();
    }
}

void TcpRelay::serve(IpSocket client, Ip4Endpoint peer)
{
    NatFlow flow;
    if (!nat.claim(peer.port, &flow)) {
        client.setResetOnClose();
        return;
    }
    ++live;
    client.setNoDelay();
    IpSocket upstream;
    const char* why = nullptr;
    if (!socksConnect(proxyAt, flow.destination, kConnectTimeoutMs, &upstream, &why)) {
        logLine(LogLevel::Warning, "tcp %s -> %s: %s", flowText(flow.application).c_str(),
                flowText(flow.destination).c_str(), why);
        client.setResetOnClose();
    } else {
        logLine(LogLevel::Info, "tcp %s -> %s", flowText(flow.application).c_str(),
                flowText(flow.destination).c_str());
        relayStreams(std::move(client), std::move(upstream));
    }
    nat.release(flow.port, nowMs());
    --live;
}

} // namespace OrvoTun2socks
