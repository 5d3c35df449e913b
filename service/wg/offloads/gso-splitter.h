// Turns a frame read from the tunnel device with offloads on (a virtio-net
// header, then one packet whose checksum may be left partial, or a TCP or UDP
// super-segment of up to 64 KiB) into the packets the tunnel carries: each
// segment gets its own lengths, IPv4 identification, TCP sequence number and
// flags, and its checksums computed once, from scratch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class GsoSplitter
{
public:
    using Emit = std::function<void(const uint8_t* packet, size_t len)>;

    // Frame header and packet; the packet's checksum may be completed in place.
    // False, with nothing emitted, for a frame that does not parse.
    bool split(uint8_t* frame, size_t len, const Emit& emit);

private:
    struct Layout
    {
        size_t l3 = 0;     // IP header length
        size_t header = 0; // IP and transport headers
        uint8_t protocol = 0;
        bool v4 = false;
    };
    static bool parse(const uint8_t* packet, size_t len, Layout* out);
    static bool completeChecksum(uint8_t* packet, size_t len, size_t start, size_t offset);
    void segment(const uint8_t* packet, size_t len, const Layout& at, size_t mss, const Emit& emit);

    std::vector<uint8_t> out = std::vector<uint8_t>(65536);
};
