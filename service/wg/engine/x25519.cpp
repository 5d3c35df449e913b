// X25519 (RFC 7748): the constant-time Montgomery ladder over GF(2^255 - 19),
// field elements in five 51-bit limbs with 128-bit products.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"

// Also built for BMI2/ADX CPUs where the machine is x86-64; elsewhere one copy.
#if defined(__x86_64__)
#define ORVO_LADDER_CLONES __attribute__((target_clones("default", "arch=haswell")))
#else
#define ORVO_LADDER_CLONES
#endif

namespace OrvoCrypto {

using namespace Detail;

namespace {

typedef unsigned __int128 u128;
typedef uint64_t Fe[5];

constexpr uint64_t kMask51 = (uint64_t(1) << 51) - 1;

// Carries five 128-bit column sums into 51-bit limbs. The top carry fits 64
// bits for every operand the ladder produces (t4 holds no factor 19).
inline void feCarry(Fe o, u128 t0, u128 t1, u128 t2, u128 t3, u128 t4)
{
    t1 += (uint64_t)(t0 >> 51);
    t2 += (uint64_t)(t1 >> 51);
    t3 += (uint64_t)(t2 >> 51);
    t4 += (uint64_t)(t3 >> 51);
    uint64_t r0 = (uint64_t)t0 & kMask51, r1 = (uint64_t)t1 & kMask51;
    r0 += (uint64_t)(t4 >> 51) * 19;
    r1 += r0 >> 51;
    o[0] = r0 & kMask51;
    o[1] = r1;
    o[2] = (uint64_t)t2 & kMask51;
    o[3] = (uint64_t)t3 & kMask51;
    o[4] = (uint64_t)t4 & kMask51;
}

inline void feMul(Fe o, const Fe a, const Fe b)
{
    const uint64_t b1 = b[1] * 19, b2 = b[2] * 19, b3 = b[3] * 19, b4 = b[4] * 19;
    u128 t[5];
    t[0] = (u128)a[0] * b[0] + (u128)a[1] * b4 + (u128)a[2] * b3 + (u128)a[3] * b2 + (u128)a[4] * b1;
    t[1] = (u128)a[0] * b[1] + (u128)a[1] * b[0] + (u128)a[2] * b4 + (u128)a[3] * b3 + (u128)a[4] * b2;
    t[2] = (u128)a[0] * b[2] + (u128)a[1] * b[1] + (u128)a[2] * b[0] + (u128)a[3] * b4 + (u128)a[4] * b3;
    t[3] = (u128)a[0] * b[3] + (u128)a[1] * b[2] + (u128)a[2] * b[1] + (u128)a[3] * b[0] + (u128)a[4] * b4;
    t[4] = (u128)a[0] * b[4] + (u128)a[1] * b[3] + (u128)a[2] * b[2] + (u128)a[3] * b[1] + (u128)a[4] * b[0];
    feCarry(o, t[0], t[1], t[2], t[3], t[4]);
}

inline void feSq(Fe o, const Fe a)
{
    const uint64_t d0 = a[0] * 2, d1 = a[1] * 2, d2 = a[2] * 2 * 19, d4 = a[4] * 19, d3 = a[3] * 19;
    u128 t[5];
    t[0] = (u128)a[0] * a[0] + (u128)d1 * d4 + (u128)d2 * a[3];
    t[1] = (u128)d0 * a[1] + (u128)(a[2] * 2) * d4 + (u128)a[3] * d3;
    t[2] = (u128)d0 * a[2] + (u128)a[1] * a[1] + (u128)(a[3] * 2) * d4;
    t[3] = (u128)d0 * a[3] + (u128)d1 * a[2] + (u128)a[4] * d4;
    t[4] = (u128)d0 * a[4] + (u128)d1 * a[3] + (u128)a[2] * a[2];
    feCarry(o, t[0], t[1], t[2], t[3], t[4]);
}

inline void feSqN(Fe o, const Fe a, int n)
{
    feSq(o, a);
    while (--n > 0)
        feSq(o, o);
}

inline void feAdd(Fe o, const Fe a, const Fe b)
{
    for (int i = 0; i < 5; ++i)
        o[i] = a[i] + b[i];
}

// a - b + 4p keeps every limb positive for reduced b; no carry is needed
// before the next multiplication.
inline void feSub(Fe o, const Fe a, const Fe b)
{
    o[0] = a[0] + 0x1fffffffffffb4 - b[0];
    for (int i = 1; i < 5; ++i)
        o[i] = a[i] + 0x1ffffffffffffc - b[i];
}

inline void feMulSmall(Fe o, const Fe a, uint64_t k)
{
    u128 t[5];
    for (int i = 0; i < 5; ++i)
        t[i] = (u128)a[i] * k;
    feCarry(o, t[0], t[1], t[2], t[3], t[4]);
}

inline void feSwap(Fe a, Fe b, uint64_t bit)
{
    const uint64_t mask = 0 - bit;
    for (int i = 0; i < 5; ++i) {
        const uint64_t x = mask & (a[i] ^ b[i]);
        a[i] ^= x;
        b[i] ^= x;
    }
}

// z^(p - 2) by the usual addition chain; inlined so that it runs in the
// ladder's mulx copy too.
__attribute__((always_inline)) inline void feInvert(Fe o, const Fe z)
{
    Fe z2, z9, z11, a, b, c, t;
    feSq(z2, z);
    feSqN(t, z2, 2);
    feMul(z9, t, z);
    feMul(z11, z9, z2);
    feSq(t, z11);
    feMul(a, t, z9); // 2^5 - 1
    feSqN(t, a, 5);
    feMul(a, t, a); // 2^10 - 1
    feSqN(t, a, 10);
    feMul(b, t, a); // 2^20 - 1
    feSqN(t, b, 20);
    feMul(t, t, b); // 2^40 - 1
    feSqN(t, t, 10);
    feMul(b, t, a); // 2^50 - 1
    feSqN(t, b, 50);
    feMul(c, t, b); // 2^100 - 1
    feSqN(t, c, 100);
    feMul(t, t, c); // 2^200 - 1
    feSqN(t, t, 50);
    feMul(t, t, b); // 2^250 - 1
    feSqN(t, t, 5);
    feMul(o, t, z11); // 2^255 - 21
}

void feFromBytes(Fe o, const uint8_t s[32])
{
    o[0] = load64(s) & kMask51;
    o[1] = (load64(s + 6) >> 3) & kMask51;
    o[2] = (load64(s + 12) >> 6) & kMask51;
    o[3] = (load64(s + 19) >> 1) & kMask51;
    o[4] = (load64(s + 24) >> 12) & kMask51;
}

void feToBytes(uint8_t s[32], const Fe f)
{
    uint64_t h[5] = {f[0], f[1], f[2], f[3], f[4]};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 4; ++i) {
            h[i + 1] += h[i] >> 51;
            h[i] &= kMask51;
        }
        h[0] += (h[4] >> 51) * 19;
        h[4] &= kMask51;
    }
    // Now h < 2^255; subtract p when h >= p, found by adding 19 and looking at bit 255.
    uint64_t q = (h[0] + 19) >> 51;
    for (int i = 1; i < 5; ++i)
        q = (h[i] + q) >> 51;
    h[0] += 19 * q;
    for (int i = 0; i < 4; ++i) {
        h[i + 1] += h[i] >> 51;
        h[i] &= kMask51;
    }
    h[4] &= kMask51;
    store64(s, h[0] | (h[1] << 51));
    store64(s + 8, (h[1] >> 13) | (h[2] << 38));
    store64(s + 16, (h[2] >> 26) | (h[3] << 25));
    store64(s + 24, (h[3] >> 39) | (h[4] << 12));
}

// A second copy for CPUs with BMI2/ADX (mulx): the loader picks one at start-up.
ORVO_LADDER_CLONES void ladder(uint8_t out[32], const uint8_t e[32], const uint8_t point[32])
{
    Fe x1, x2 = {1}, z2 = {0}, x3, z3 = {1}, a, aa, b, bb, ee, c, d, da, cb, t;
    feFromBytes(x1, point);
    for (int i = 0; i < 5; ++i)
        x3[i] = x1[i];
    uint64_t swap = 0;
    for (int pos = 254; pos >= 0; --pos) {
        const uint64_t bit = (e[pos >> 3] >> (pos & 7)) & 1;
        swap ^= bit;
        feSwap(x2, x3, swap);
        feSwap(z2, z3, swap);
        swap = bit;
        feAdd(a, x2, z2);
        feSq(aa, a);
        feSub(b, x2, z2);
        feSq(bb, b);
        feSub(ee, aa, bb);
        feAdd(c, x3, z3);
        feSub(d, x3, z3);
        feMul(da, d, a);
        feMul(cb, c, b);
        feAdd(t, da, cb);
        feSq(x3, t);
        feSub(t, da, cb);
        feSq(t, t);
        feMul(z3, x1, t);
        feMul(x2, aa, bb);
        feMulSmall(t, ee, 121665);
        feAdd(t, aa, t);
        feMul(z2, ee, t);
    }
    feSwap(x2, x3, swap);
    feSwap(z2, z3, swap);
    feInvert(z2, z2);
    feMul(x2, x2, z2);
    feToBytes(out, x2);
}

} // namespace

bool x25519(uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32])
{
    uint8_t e[32];
    std::memcpy(e, scalar, 32);
    e[0] &= 248;
    e[31] &= 127;
    e[31] |= 64;
    ladder(out, e, point);
    wipe(e, sizeof e);
    uint8_t any = 0;
    for (int i = 0; i < 32; ++i)
        any |= out[i];
    return any != 0;
}

void x25519PublicKey(uint8_t out[32], const uint8_t scalar[32])
{
    static const uint8_t kBase[32] = {9};
    x25519(out, scalar, kBase);
}

} // namespace OrvoCrypto
