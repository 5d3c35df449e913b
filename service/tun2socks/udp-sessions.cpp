#include "service/tun2socks/udp-sessions.h"

#include "service/tun2socks/socks5-client.h"
#include "service/tun2socks/tun2socks-log.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using OrvoPlatform::Ip4Endpoint;
using OrvoPlatform::IpSocket;
using OrvoPlatform::VnetHeader;

namespace OrvoTun2socks {

namespace {

constexpr int kAssociateTimeoutMs = 10000;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct UdpSessions::Session
{
    FlowAddress application;
    IpSocket control;
    IpSocket relay;
    bool ready = false; // relay may be used
    std::deque<std::vector<uint8_t>> queue;
    std::atomic<int64_t> lastUse{0};
};

size_t UdpSessions::size() const
{
    std::lock_guard guard(lock);
    return sessions.size();
}

void UdpSessions::outbound(FlowAddress application, FlowAddress destination, const uint8_t* payload,
                           size_t length)
{
    std::vector<uint8_t> datagram(kUdpHeaderV4 + length);
    encodeUdpHeader(destination, datagram.data());
    if (length) std::memcpy(datagram.data() + kUdpHeaderV4, payload, length);
    std::shared_ptr<Session> fresh;
    {
        std::lock_guard guard(lock);
        auto& slot = sessions[keyOf(application)];
        if (slot && slot->ready) {
            slot->lastUse = nowMs();
            slot->relay.send(datagram.data(), datagram.size());
            return;
        }
        if (!slot) {
            slot = fresh = std::make_shared<Session>();
            fresh->application = application;
        }
        if (slot->queue.size() < kQueueLimit) slot->queue.push_back(std::move(datagram));
    }
    if (fresh) std::thread([this, fresh] { run(fresh); }).detach();
}

bool UdpSessions::open(Session& s)
{
    const char* why = nullptr;
    Ip4Endpoint relayAt;
    IpSocket control;
    IpSocket relay;
    if (!socksUdpAssociate(proxyAt, kAssociateTimeoutMs, &control, &relayAt, &why)) {
        logLine(LogLevel::Warning, "udp %s: %s", flowText(s.application).c_str(), why);
        return false;
    }
    if (IpSocket::open(IpSocket::Kind::Datagram, &relay) != 0 || relay.connect(relayAt) != 0) {
        logLine(LogLevel::Warning, "udp %s: cannot reach the proxy's relay", flowText(s.application).c_str());
        return false;
    }
    logLine(LogLevel::Info, "udp %s associated", flowText(s.application).c_str());
    std::lock_guard guard(lock);
    s.control = std::move(control);
    s.relay = std::move(relay);
    for (const auto& d : s.queue)
        s.relay.send(d.data(), d.size());
    s.queue.clear();
    s.ready = true;
    s.lastUse = nowMs();
    return true;
}

void UdpSessions::answer(Session& s, const uint8_t* data, size_t length)
{
    FlowAddress from;
    size_t header = 0;
    if (!decodeUdpHeader(data, length, &from, &header)) return;
    std::vector<uint8_t> packet = buildUdpPacket(from, s.application, data + header, length - header);
    packet.insert(packet.begin(), sizeof(VnetHeader), 0);
    device.write(packet.data(), packet.size());
}

void UdpSessions::forget(Key key, const Session* s)
{
    std::lock_guard guard(lock);
    const auto it = sessions.find(key);
    if (it != sessions.end() && it->second.get() == s) sessions.erase(it);
}

void UdpSessions::run(std::shared_ptr<Session> session)
{
    Session& s = *session;
    if (open(s)) {
        std::vector<uint8_t> buffer(65536);
        while (nowMs() - s.lastUse.load() < kIdleMs) {
            const int ready = waitEitherReadable(s.relay, s.control, 1000);
            if (ready < 0 || (ready & 2)) break; // the proxy ended the association
            if (!(ready & 1)) continue;
            const long n = s.relay.receive(buffer.data(), buffer.size());
            if (n < 0 && n != -ECONNREFUSED) break;
            if (n <= 0) continue;
            s.lastUse = nowMs();
            answer(s, buffer.data(), size_t(n));
        }
    }
    forget(keyOf(s.application), &s);
}

} // namespace OrvoTun2socks
