// The adapter's packet loop. TCP is not terminated here: each flow's
// addresses are rewritten so the kernel's own TCP stack delivers it to the
// local listener of TcpRelay (from a stand-in client address beside the
// adapter's), and the listener's answers are rewritten back, so the
// application sees its own destination answer. UDP datagrams go to
// UdpSessions. Everything else is dropped.
#pragma once

#include "platform/tun-queue.h"
#include "service/tun2socks/nat-table.h"
#include "service/tun2socks/tcp-relay.h"
#include "service/tun2socks/udp-sessions.h"

namespace OrvoTun2socks {

class TunTranslator
{
public:
    // `adapter` is the adapter's address; `client` the stand-in client address
    // (on the adapter's subnet, not local); `listener` the local listener.
    TunTranslator(OrvoPlatform::TunQueue& tun, NatTable& table, UdpSessions& udp, uint32_t client,
                  FlowAddress listener)
        : device(tun), nat(table), datagrams(udp), clientAddress(client), listenerAt(listener)
    {
    }

    // Reads and answers packets until the device fails; returns its errno.
    int run();
    // One packet as read (virtio-net header first); rewritten in place.
    // True when it is to be written back to the device.
    bool translate(uint8_t* frame, size_t length, int64_t nowMs);

private:
    bool translateTcp(uint8_t* packet, const PacketInfo& info, bool partial, int64_t nowMs);

    OrvoPlatform::TunQueue& device;
    NatTable& nat;
    UdpSessions& datagrams;
    uint32_t clientAddress;
    FlowAddress listenerAt;
};

} // namespace OrvoTun2socks
