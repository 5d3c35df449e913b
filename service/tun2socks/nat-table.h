// The TCP flows the translator has turned toward its local listener: each
// flow (the application's address and port, the destination it asked for)
// gets a port of the stand-in client address, so the listener's accept names
// the flow and the listener's answers find their way back. Any thread; one
// mutex guards the maps.
#pragma once

#include "service/tun2socks/ip-packet.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace OrvoTun2socks {

struct NatFlow
{
    FlowAddress application;
    FlowAddress destination;
    uint16_t port = 0; // on the stand-in client address
};

class NatTable
{
public:
    // Ports handed out, and how long a flow without a live relay is kept (ms).
    static constexpr uint16_t kFirstPort = 1024;
    static constexpr int64_t kUnclaimedLifetimeMs = 30000;
    static constexpr int64_t kClosedLifetimeMs = 30000;

    // The flow of an application packet. A SYN without ACK opens a new flow,
    // or replaces one whose relay has ended (the application reused its port);
    // other packets only find an existing one. False when there is none or no
    // port is left.
    bool outbound(FlowAddress application, FlowAddress destination, bool opening, int64_t nowMs,
                  NatFlow* flow);
    // The flow behind a stand-in port, for the listener's packets and its accept.
    bool inbound(uint16_t port, NatFlow* flow) const;
    // The listener accepted the flow: it stays while its relay runs.
    bool claim(uint16_t port, NatFlow* flow);
    // The relay ended; the flow lingers for the last packets of the close.
    void release(uint16_t port, int64_t nowMs);
    // Drops flows never accepted or ended long enough ago.
    void expire(int64_t nowMs);
    size_t size() const;

private:
    struct Entry
    {
        NatFlow flow;
        int64_t since = 0; // opened, or released
        bool claimed = false;
        bool released = false;
    };
    struct Key
    {
        FlowAddress application;
        FlowAddress destination;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const;
    };

    bool allocatePortLocked(uint16_t* port); // lock held
    void eraseLocked(uint16_t port);         // lock held

    mutable std::mutex lock;
    std::unordered_map<Key, uint16_t, KeyHash> byFlow;
    std::unordered_map<uint16_t, Entry> byPort;
    uint16_t nextPort = kFirstPort;
};

} // namespace OrvoTun2socks
