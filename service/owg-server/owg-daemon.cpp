#include "service/owg-server/owg-daemon.h"

#include "platform/signal-watch.h"
#include "platform/system-clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace OrvoOwg {

namespace {

constexpr int kTickMs = 100;
constexpr uint64_t kStatusEveryMs = 1000;
// Receive batches or TUN reads taken from one source before the other gets its turn.
constexpr int kBurst = 8;
constexpr int kTunBurst = 128;
// How long a full send buffer is waited out before the rest of a batch is dropped.
constexpr int kSendWaitMs = 2;

std::string errnoText(int e)
{
    return std::strerror(e);
}

bool offloadsRefused()
{
    const char* v = std::getenv("ORVO_OWG_OFFLOADS");
    return v && std::strcmp(v, "off") == 0;
}

} // namespace

void logLine(const std::string& line)
{
    std::fprintf(stderr, "orvo-owg-server: %s\n", line.c_str());
}

OwgDaemon::OwgDaemon()
    : server(this, logLine), coalescer([this](const uint8_t* frame, size_t len) { tun.write(frame, len); })
{
}

std::string OwgDaemon::runDir()
{
    const char* dir = std::getenv("ORVO_OWG_RUN_DIR");
    return dir && *dir ? dir : "/run/orvo-owg";
}

std::string OwgDaemon::statusPath(const std::string& name)
{
    return runDir() + "/" + name + ".peers";
}

// Start-up as a script: each step logged as it completes.
bool OwgDaemon::start(const std::string& confPath, std::string* error)
{
    conf = confPath;
    name = interfaceNameOf(confPath);
    ServerConfig c;
    if (!readServerConfig(conf, &c, error)) return false;
    logLine("configuration read: " + std::to_string(c.peers.size()) + " peers");
    const bool offloads = !offloadsRefused();
    if (const int e = tun.open(name, offloads))
        return (*error = "cannot create TUN " + name + ": " + errnoText(e)), false;
    logLine("TUN " + name + " created, offloads " + (tun.offloads() ? "on" : "off"));
    for (const IpPrefix& a : c.addresses)
        if (const int e = tun.addAddress(a.address.data(), a.length, a.bits))
            return (*error = "cannot assign an address: " + errnoText(e)), false;
    if (const int e = tun.setMtu(c.mtu)) return (*error = "cannot set the MTU: " + errnoText(e)), false;
    if (const int e = tun.setUp()) return (*error = "cannot bring " + name + " up: " + errnoText(e)), false;
    logLine("addresses assigned, link up");
    if (const int e = socket.open(c.listenPort))
        return (*error = "cannot listen on udp/" + std::to_string(c.listenPort) + ": " + errnoText(e)), false;
    logLine("listening on udp/" + std::to_string(socket.localPort()));
    coalescedReceives = offloads && socket.enableReceiveCoalescing();
    logLine(std::string("coalesced receives ") + (coalescedReceives ? "on" : "off"));
    if (!offloads) socket.refuseSendSegmentation();
    segmentedSends = socket.sendSegmentation();
    logLine(std::string("segmented sends ") + (segmentedSends ? "on" : "off"));
    listenPort = c.listenPort;
    mtu = c.mtu;
    server.apply(c);
    std::error_code ec;
    std::filesystem::create_directories(runDir(), ec);
    writeStatus();
    return true;
}

int OwgDaemon::up(const std::string& confPath)
{
    OrvoPlatform::SignalWatch signals;
    if (const int e = signals.open()) {
        logLine("cannot watch signals: " + errnoText(e));
        return 1;
    }
    std::string error;
    if (!start(confPath, &error)) {
        logLine(error);
        return 1;
    }
    const int fds[3] = {socket.descriptor(), tun.descriptor(), signals.descriptor()};
    bool ready[3] = {};
    uint64_t lastTick = 0, lastStatusMs = 0;
    for (;;) {
        if (const int e = OrvoPlatform::SignalWatch::waitReadable(fds, ready, 3, kTickMs)) {
            logLine("poll failed: " + errnoText(e));
            break;
        }
        if (ready[2]) {
            const auto s = signals.take();
            if (s == OrvoPlatform::SignalWatch::Signal::Stop) break;
            if (s == OrvoPlatform::SignalWatch::Signal::Reload) reload();
        }
        if (ready[0]) drainSocket();
        if (ready[1]) drainTun();
        const uint64_t now = OrvoPlatform::SystemClock::bootTimeMs();
        if (now - lastTick >= kTickMs) server.tick(), lastTick = now;
        if (now - lastStatusMs >= kStatusEveryMs) writeStatus(), lastStatusMs = now;
    }
    std::error_code ec;
    std::filesystem::remove(statusPath(name), ec);
    logLine("stopped");
    return 0;
}

// A conf that no longer parses leaves the running peers as they are.
void OwgDaemon::reload()
{
    ServerConfig c;
    std::string error;
    if (!readServerConfig(conf, &c, &error)) {
        logLine("reload refused: " + error);
        return;
    }
    if (c.listenPort != listenPort || c.mtu != mtu)
        logLine("ListenPort and MTU changes take effect at the next start");
    server.apply(c);
    logLine("reloaded: " + std::to_string(c.peers.size()) + " peers");
    writeStatus();
}

// Whole batches of datagrams, a coalesced one split back into its datagrams;
// what they deliver goes up joined when the batch ends.
void OwgDaemon::drainSocket()
{
    uint8_t* buffers[kBatch];
    for (int i = 0; i < kBatch; ++i)
        buffers[i] = pool.data() + size_t(i) * kBuffer;
    OrvoPlatform::DualStackUdp::Incoming in[kBatch];
    for (int round = 0; round < kBurst; ++round) {
        const int got = socket.receiveBatch(buffers, kBuffer, in, kBatch);
        for (int i = 0; i < got; ++i) {
            const size_t step = std::max<size_t>(in[i].segment, 1);
            for (size_t at = 0; at < in[i].len; at += step)
                server.receiveDatagram(buffers[i] + at, std::min(step, in[i].len - at), in[i].from);
        }
        if (got < kBatch) break;
    }
    coalescer.flush();
}

void OwgDaemon::drainTun()
{
    uint8_t* buf = pool.data();
    const auto route = [this](const uint8_t* packet, size_t len) { server.queuePacket(packet, len); };
    for (int i = 0; i < kTunBurst; ++i) {
        const long n = tun.read(buf, kBuffer);
        if (n < 0) break;
        if (tun.offloads())
            splitter.split(buf, size_t(n), route); // a frame that does not parse is dropped
        else
            server.queuePacket(buf, size_t(n));
    }
    server.sendQueued();
}

void OwgDaemon::writeStatus()
{
    const std::string text = server.statusText();
    const std::string path = statusPath(name), temp = path + ".new";
    {
        std::ofstream f(temp, std::ios::trunc);
        f << text;
        if (!f) return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
}

int OwgDaemon::show(const std::string& name)
{
    // An interface name, never a path.
    if (name.empty() || name.size() > 15 || name.find('/') != std::string::npos || name[0] == '.') {
        std::fprintf(stderr, "orvo-owg-server: %s is not an interface name\n", name.c_str());
        return 2;
    }
    std::ifstream f(statusPath(name));
    if (!f) {
        std::fprintf(stderr, "orvo-owg-server: no server %s is running\n", name.c_str());
        return 1;
    }
    std::cout << f.rdbuf();
    return 0;
}

void OwgDaemon::sendDatagram(const OrvoPlatform::UdpEndpoint& to, const uint8_t* data, size_t len)
{
    socket.sendTo(data, len, to);
}

// A full send buffer is waited out briefly; what still finds no room, and a
// datagram the kernel turns down, is dropped (TCP inside sends it again).
void OwgDaemon::sendDatagrams(const OrvoPlatform::UdpEndpoint& to, std::vector<uint8_t>* const* datagrams,
                              size_t count)
{
    outgoing.resize(count);
    for (size_t i = 0; i < count; ++i)
        outgoing[i] = {datagrams[i]->data(), datagrams[i]->size()};
    const uint64_t until = OrvoPlatform::SystemClock::bootTimeMs() + kSendWaitMs;
    size_t done = 0;
    while (done < count) {
        size_t sent = 0;
        const int e = socket.sendBatch(to, outgoing.data() + done, count - done, &sent);
        done += sent;
        if (e == 0) break;
        const bool full = e == EAGAIN || e == EWOULDBLOCK;
        if (full && OrvoPlatform::SystemClock::bootTimeMs() < until && socket.waitWritable(1)) continue;
        if (full || e == EAFNOSUPPORT) break;
        ++done;
    }
    noteSegmentation();
}

void OwgDaemon::noteSegmentation()
{
    if (!segmentedSends || socket.sendSegmentation()) return;
    segmentedSends = false;
    logLine("segmented sends refused by the kernel: datagram by datagram");
}

void OwgDaemon::writePacket(const uint8_t* data, size_t len)
{
    if (tun.offloads())
        coalescer.add(data, len); // written when the batch ends
    else
        tun.write(data, len);
}

} // namespace OrvoOwg
