// The local listener that the translated TCP flows reach, and the relays that
// carry each accepted flow through a SOCKS5 CONNECT to the destination the
// application asked for. One thread accepts; each flow gets two threads, one
// per direction, with blocking sockets and large buffers.
#pragma once

#include "platform/ip-socket.h"
#include "service/tun2socks/nat-table.h"

#include <atomic>
#include <memory>

namespace OrvoTun2socks {

class TcpRelay
{
public:
    TcpRelay(NatTable& table, OrvoPlatform::Ip4Endpoint proxy) : nat(table), proxyAt(proxy) {}

    // Listens on `address` (the adapter's) at a port the system picks.
    int listen(uint32_t address);
    FlowAddress listenerAddress() const { return bound; }
    // Accepts until the process ends; on its own thread.
    void start();
    int liveFlows() const { return live.load(); }

private:
    void acceptLoop();
    void serve(OrvoPlatform::IpSocket client, OrvoPlatform::Ip4Endpoint peer);

    NatTable& nat;
    OrvoPlatform::Ip4Endpoint proxyAt;
    OrvoPlatform::IpSocket listener;
    FlowAddress bound;
    std::atomic<int> live{0};
};

// Copies both ways between two connected streams until both have ended.
void relayStreams(OrvoPlatform::IpSocket a, OrvoPlatform::IpSocket b);

} // namespace OrvoTun2socks
