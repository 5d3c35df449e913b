// The Internet checksum (RFC 1071) of IP, TCP and UDP, summed a 64-bit word
// at a time in the machine's byte order and turned round once at the end.
#pragma once

#include <cstddef>
#include <cstdint>

class InetChecksum
{
public:
    // Running sum of `len` bytes added to `sum`; every piece but the last starts at an even offset.
    static uint64_t add(uint64_t sum, const uint8_t* data, size_t len);
    // Sum of the TCP/UDP pseudo header: both addresses (4 or 16 bytes), protocol and length.
    static uint64_t pseudoHeader(const uint8_t* source, const uint8_t* destination, size_t addressLength,
                                 uint8_t protocol, uint32_t length);
    // The sum folded to 16 bits in network order as a number (not complemented).
    static uint16_t fold(uint64_t sum);
    // The value that goes into a checksum field: the complement of the fold.
    static uint16_t finish(uint64_t sum) { return uint16_t(~fold(sum)); }
};

// Big-endian fields of packet headers.
inline uint16_t readBe16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t readBe32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void writeBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void writeBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
