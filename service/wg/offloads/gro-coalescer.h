// Joins consecutive packets of one TCP flow, as they come out of the tunnel,
// into one super-segment for the tunnel device (a virtio-net header asking the
// kernel to take it as received segments of `gsoSize` bytes, its checksum
// left partial), as the kernel's own GRO would; every other packet goes
// alone behind a plain header. Only packets whose TCP checksum holds join,
// since the kernel trusts a partial checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class GroCoalescer
{
public:
    using Write = std::function<void(const uint8_t* frame, size_t len)>;

    explicit GroCoalescer(Write write);

    // One decrypted packet; bytes past its IP length (padding) are dropped.
    void add(const uint8_t* packet, size_t len);
    // Writes whatever is held; call when a batch ends.
    void flush();

    // Segments held in the frame being built (0: none).
    int held() const { return segments; }

private:
    struct Tcp
    {
        size_t l3 = 0;
        size_t header = 0; // IP and TCP headers
        size_t length = 0; // IP length, padding left out
        bool v4 = false;
    };
    static bool parse(const uint8_t* packet, size_t len, Tcp* out);
    bool joins(const uint8_t* packet, const Tcp& at) const;
    void start(const uint8_t* packet, const Tcp& at);
    void writeAlone(const uint8_t* packet, size_t len);

    Write write;
    std::vector<uint8_t> frame;
    size_t size = 0; // header and packet so far
    Tcp first;
    size_t mss = 0;
    int segments = 0;
    uint32_t nextSeq = 0;
    uint16_t nextId = 0;
    bool closed = false; // a short or pushed segment ends the run
};
