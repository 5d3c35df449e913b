// orvo-tun2socks: creates the adapter, gives it its address, and carries its
// TCP and UDP into a SOCKS5 proxy until the process is killed.
#include "platform/tun-queue.h"
#include "service/tun2socks/nat-table.h"
#include "service/tun2socks/tcp-relay.h"
#include "service/tun2socks/tun-translator.h"
#include "service/tun2socks/tun2socks-log.h"
#include "service/tun2socks/tun2socks-options.h"
#include "service/tun2socks/udp-sessions.h"

#include <cstdio>
#include <cstring>

using namespace OrvoTun2socks;

namespace {

int fail(const char* step, int error)
{
    logLine(LogLevel::Error, "%s failed: %s", step, std::strerror(error));
    return 1;
}

// The stand-in client: the address after the adapter's, or before it at the subnet's top.
uint32_t clientAddressFor(uint32_t address, uint32_t mask)
{
    const uint32_t next = address + 1;
    return (next & ~mask) != ~mask && (next & mask) == (address & mask) ? next : address - 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering even into a pipe or file, so a kill loses no finished line.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Tun2socksOptions options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "orvo-tun2socks: %s\n", error.c_str());
        return 2;
    }
    setLogLevel(options.logLevel);
    OrvoPlatform::TunQueue tun;
    if (const int rc = tun.open(options.device)) return fail("creating the adapter", rc);
    if (const int rc = tun.setMtu(options.mtu)) return fail("setting the MTU", rc);
    if (const int rc = tun.setAddressV4(options.address, options.mask))
        return fail("setting the address", rc);
    if (const int rc = tun.setUp()) return fail("enabling the adapter", rc);
    // Declared before the relay and the translator that share it, so it is destroyed after them.
    NatTable nat;
    TcpRelay relay(nat, options.proxy);
    // The listener uses the adapter's own address, so this follows setAddressV4 and setUp; the
    // translator below needs the resulting listenerAddress.
    if (const int rc = relay.listen(options.address)) return fail("opening the local listener", rc);
    relay.start();
    UdpSessions udp(tun, options.proxy);
    TunTranslator translator(tun, nat, udp, clientAddressFor(options.address, options.mask),
                             relay.listenerAddress());
    logLine(LogLevel::Info, "adapter %s up (index %u, mtu %d), proxy %s", tun.name().c_str(), tun.index(),
            options.mtu, flowText({options.proxy.address, options.proxy.port}).c_str());
    // run occupies the main thread, and its return is treated as a failure, so the exit code is 1;
    // bad options give 2.
    return fail("reading the adapter", translator.run());
}
