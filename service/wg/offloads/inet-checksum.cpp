/*
 * Sums data as little-endian words and leaves the byte order to the end, which works because
 * swapping the bytes of every word merely swaps the bytes of a ones' complement sum. A caller
 * chains add and pseudoHeader through the running sum, then ends with fold or finish.
 */
#include "service/wg/offloads/inet-checksum.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little);

uint64_t InetChecksum::add(uint64_t sum, const uint8_t* data, size_t len)
{
    // Halves of 64-bit words: a 64 KiB packet adds up far below the carry.
    while (len >= 8) {
        uint64_t w;
        std::memcpy(&w, data, 8);
        sum += (w & 0xFFFFFFFFu) + (w >> 32);
        data += 8;
        len -= 8;
    }
    if (len >= 4) {
        uint32_t w;
        std::memcpy(&w, data, 4);
        sum += w;
        data += 4;
        len -= 4;
    }
    if (len >= 2) {
        uint16_t w;
        std::memcpy(&w, data, 2);
        sum += w;
        data += 2;
        len -= 2;
    }
    // An odd last byte counts as if a zero byte followed it.
    if (len) sum += data[0];
    return sum;
}

uint64_t InetChecksum::pseudoHeader(const uint8_t* source, const uint8_t* destination, size_t addressLength,
                                    uint8_t protocol, uint32_t length)
{
    uint64_t sum = add(add(0, source, addressLength), destination, addressLength);
    const uint8_t tail[8] = {
        0, 0,       uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
        0, protocol};
    return add(sum, tail, sizeof tail);
}

// The bytes 12 34 are summed as 0x3412 and come back as 0x1234.
uint16_t InetChecksum::fold(uint64_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    // Summed in little-endian words: swapping the fold gives the network-order sum.
    return uint16_t((sum & 0xFF) << 8 | sum >> 8);
}
