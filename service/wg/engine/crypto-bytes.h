// Little-endian loads and stores shared by the primitives.
#pragma once

#include <cstdint>
#include <cstring>

namespace OrvoCrypto::Detail {

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    // Copying instead of casting the pointer lets p have any alignment and avoids breaking the
    // aliasing rules.
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
inline void store64(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

inline uint32_t rotl32(uint32_t v, int n)
{
    // n must be 1 to 31: at 0 the right shift would be by 32, which is undefined.
    return (v << n) | (v >> (32 - n));
}
inline uint32_t rotr32(uint32_t v, int n)
{
    return (v >> n) | (v << (32 - n));
}

// Loads and stores copy host byte order unchanged.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the primitives assume a little-endian host");

} // namespace OrvoCrypto::Detail
