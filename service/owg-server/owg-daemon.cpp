#include "service/owg-server/owg-daemon.h"

#include "platform/signal-watch.h"
#include "platform/system-clock.h"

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
// Datagrams or packets taken from one source before the other gets its turn.
constexpr int kBurst = 128;
constexpr size_t kBuffer = 65536;

std::string errnoText(int e)
{
    return std::strerror(e);
}

} // namespace

void logLine(const std::string& line)
{
    std::fprintf(stderr, "orvo-owg-server: %s\n", line.c_str());
}

OwgDaemon::OwgDaemon() : server(this, logLine) {}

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
    if (const int e = tun.open(name))
        return (*error = "cannot create TUN " + name + ": " + errnoText(e)), false;
    logLine("TUN " + name + " created");
    for (const IpPrefix& a : c.addresses)
        if (const int e = tun.addAddress(a.address.data(), a.length, a.bits))
            return (*error = "cannot assign an address: " + errnoText(e)), false;
    if (const int e = tun.setMtu(c.mtu)) return (*error = "cannot set the MTU: " + errnoText(e)), false;
    if (const int e = tun.setUp()) return (*error = "cannot bring " + name + " up: " + errnoText(e)), false;
    logLine("addresses assigned, link up");
    if (const int e = socket.open(c.listenPort))
        return (*error = "cannot listen on udp/" + std::to_string(c.listenPort) + ": " + errnoText(e)), false;
    logLine("listening on udp/" + std::to_string(socket.localPort()));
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

void OwgDaemon::drainSocket()
{
    static std::vector<uint8_t> buf(kBuffer);
    OrvoPlatform::UdpEndpoint from;
    for (int i = 0; i < kBurst; ++i) {
        const long n = socket.receiveFrom(buf.data(), buf.size(), &from);
        if (n < 0) return;
        server.receiveDatagram(buf.data(), size_t(n), from);
    }
}

void OwgDaemon::drainTun()
{
    static std::vector<uint8_t> buf(kBuffer);
    for (int i = 0; i < kBurst; ++i) {
        const long n = tun.read(buf.data(), buf.size());
        if (n < 0) return;
        server.routePacket(buf.data(), size_t(n));
    }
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

void OwgDaemon::writePacket(const uint8_t* data, size_t len)
{
    tun.write(data, len);
}

} // namespace OrvoOwg
