/*
 * Tracks TCP flows in two maps under one mutex: byPort owns the entries, and byFlow names the
 * current port of each flow. A flow is opened by outbound, marked by claim and release, and
 * removed by expire. After a reopen the former entry stays in byPort alone, so byPort can be the
 * larger map.
 */
#include "service/tun2socks/nat-table.h"

#include <vector>

namespace OrvoTun2socks {

size_t NatTable::KeyHash::operator()(const Key& k) const
{
    uint64_t a = uint64_t(k.application.address) << 16 | k.application.port;
    uint64_t d = uint64_t(k.destination.address) << 16 | k.destination.port;
    // Multiplying one side keeps the two from cancelling: a plain XOR would give 0 whenever both
    // ends are equal.
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ d);
}

bool NatTable::allocatePortLocked(uint16_t* port)
{
    const size_t span = 65536 - kFirstPort;
    for (size_t tries = 0; tries < span; ++tries) {
        const uint16_t candidate = nextPort;
        // The search resumes after the last port given out, so a freed port is not reused at once.
        // It wraps from 65535 to 1024.
        nextPort = nextPort == 65535 ? kFirstPort : uint16_t(nextPort + 1);
        if (!byPort.count(candidate)) {
            *port = candidate;
            return true;
        }
    }
    return false;
}

void NatTable::eraseLocked(uint16_t port)
{
    const auto it = byPort.find(port);
    if (it == byPort.end()) return;
    const Key key{it->second.flow.application, it->second.flow.destination};
    const auto f = byFlow.find(key);
    // A reopened flow may already name a newer port: if it moved from 1024 to 1025, erasing 1024
    // must leave that mapping alone.
    if (f != byFlow.end() && f->second == port) byFlow.erase(f);
    byPort.erase(it);
}

bool NatTable::outbound(FlowAddress application, FlowAddress destination, bool opening, int64_t nowMs,
                        NatFlow* flow)
{
    std::lock_guard guard(lock);
    const Key key{application, destination};
    const auto found = byFlow.find(key);
    if (found != byFlow.end()) {
        const Entry& e = byPort.at(found->second);
        // A repeated SYN keeps its port while the flow is not released, and later packets of a
        // released flow still find it.
        if (!(opening && e.released)) {
            *flow = e.flow;
            return true;
        }
        byFlow.erase(found); // the old entry lingers for its own last packets
    }
    uint16_t port = 0;
    if (!opening || !allocatePortLocked(&port)) return false;
    Entry e;
    e.flow = {application, destination, port};
    e.since = nowMs;
    byPort.emplace(port, e);
    byFlow.emplace(key, port);
    *flow = e.flow;
    return true;
}

bool NatTable::inbound(uint16_t port, NatFlow* flow) const
{
    std::lock_guard guard(lock);
    const auto it = byPort.find(port);
    if (it == byPort.end()) return false;
    *flow = it->second.flow;
    return true;
}

bool NatTable::claim(uint16_t port, NatFlow* flow)
{
    std::lock_guard guard(lock);
    const auto it = byPort.find(port);
    if (it == byPort.end() || it->second.released) return false;
    it->second.claimed = true;
    *flow = it->second.flow;
    return true;
}

void NatTable::release(uint16_t port, int64_t nowMs)
{
    std::lock_guard guard(lock);
    const auto it = byPort.find(port);
    if (it == byPort.end()) return;
    it->second.released = true;
    // Restarts the clock, so the linger time runs from the close, not from the opening.
    it->second.since = nowMs;
}

void NatTable::expire(int64_t nowMs)
{
    std::lock_guard guard(lock);
    // Ports are collected first, because erasing inside the loop would invalidate its iterator.
    std::vector<uint16_t> old;
    for (const auto& [port, e] : byPort) {
        // A claimed flow has no age limit until its release. One opened at 1000 and never claimed
        // survives at 31000 and goes at 31001.
        const bool unclaimed = !e.claimed && !e.released && nowMs - e.since > kUnclaimedLifetimeMs;
        const bool closed = e.released && nowMs - e.since > kClosedLifetimeMs;
        if (unclaimed || closed) old.push_back(port);
    }
    for (uint16_t port : old)
        eraseLocked(port);
}

size_t NatTable::size() const
{
    std::lock_guard guard(lock);
    return byPort.size();
}

} // namespace OrvoTun2socks
