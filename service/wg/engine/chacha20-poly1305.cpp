// ChaCha20, Poly1305 and their AEAD (RFC 8439), HChaCha20 and the XChaCha20
// open (draft-irtf-cfrg-xchacha). ChaCha20 has three paths: one block at a time
// (the plain reference), four blocks in SSE2 registers and eight in AVX2
// registers, the widest the CPU has chosen once at run time. Poly1305 works in
// 64-bit limbs with 128-bit products (in x86-64 instructions off the plain
// path), and over long runs in 26-bit limbs eight blocks at a time in AVX2
// with the scalar multiplier taking a share beside it. On the AVX2 path the
// AEAD hashes the previous 512 bytes between the rounds of the next eight
// blocks, so the integer multiplier and the vector units run side by side.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"

// The vector paths exist on x86-64 only: the server program carries this file
// to machines of any kind, where the plain path serves.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace OrvoCrypto {

using namespace Detail;

namespace {

typedef unsigned __int128 u128;

constexpr uint32_t kSigma[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
constexpr uint64_t kMaxAeadLength = (uint64_t(1) << 38) - 128;
// The AVX2 seal hashes with the scalar multiplier between the vector rounds at
// every length. An open does so up to the longest datagram, keeping the
// keystream on the stack until the tag is checked (a short message takes a
// small frame); longer ones take the vector Poly1305 pass and then the
// keystream pass.
constexpr size_t kStitchedShortMax = 4096, kStitchedMax = 65536;

enum Level
{
    Plain = 0,
    Sse2 = 1,
    Avx2 = 2
};

Level bestLevel()
{
#if defined(__x86_64__)
    static const Level level = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? Avx2 : Sse2;
    }();
    return level;
#else
    return Plain;
#endif
}

// --- plain ChaCha20 ---

inline void quarter(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d)
{
    a += b;
    d = rotl32(d ^ a, 16);
    c += d;
    b = rotl32(b ^ c, 12);
    a += b;
    d = rotl32(d ^ a, 8);
    c += d;
    b = rotl32(b ^ c, 7);
}

void rounds(uint32_t* x)
{
    for (int i = 0; i < 10; ++i) {
        quarter(x[0], x[4], x[8], x[12]);
        quarter(x[1], x[5], x[9], x[13]);
        quarter(x[2], x[6], x[10], x[14]);
        quarter(x[3], x[7], x[11], x[15]);
        quarter(x[0], x[5], x[10], x[15]);
        quarter(x[1], x[6], x[11], x[12]);
        quarter(x[2], x[7], x[8], x[13]);
        quarter(x[3], x[4], x[9], x[14]);
    }
}

void setup(uint32_t* s, const uint8_t key[32], const uint8_t nonce[12], uint32_t counter)
{
    for (int i = 0; i < 4; ++i)
        s[i] = kSigma[i];
    for (int i = 0; i < 8; ++i)
        s[4 + i] = load32(key + 4 * i);
    s[12] = counter;
    for (int i = 0; i < 3; ++i)
        s[13 + i] = load32(nonce + 4 * i);
}

void block(uint8_t out[64], const uint32_t* s)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = s[i];
    rounds(x);
    for (int i = 0; i < 16; ++i)
        store32(out + 4 * i, x[i] + s[i]);
}

void xorBytes(uint8_t* out, const uint8_t* in, const uint8_t* ks, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] ^ ks[i];
}

// --- Poly1305 in 64-bit limbs: h = h0 + h1 2^64 + h2 2^128, r = r0 + r1 2^64 ---

struct Poly
{
    uint64_t r0, r1, s1, h0, h1, h2, pad0, pad1;
};

void polyInit(Poly& p, const uint8_t key[32])
{
    p.r0 = load64(key) & 0x0ffffffc0fffffff;
    p.r1 = load64(key + 8) & 0x0ffffffc0ffffffc;
    p.s1 = p.r1 + (p.r1 >> 2); // r1 * 5 / 4: r1 2^128 folds to s1 because 2^130 = 5 mod p
    p.h0 = p.h1 = p.h2 = 0;
    p.pad0 = load64(key + 16);
    p.pad1 = load64(key + 24);
}

// a + b + carry, the carry out left in carry. Written so that GCC keeps the
// chain in registers (add, adc); it spills 128-bit sums of this shape and the
// intrinsic's out-parameter to the stack once inlined into a large function.
__attribute__((always_inline)) inline uint64_t addCarry(uint64_t a, uint64_t b, unsigned char& carry)
{
    uint64_t sum;
    const bool first = __builtin_add_overflow(a, b, &sum);
    const bool second = __builtin_add_overflow(sum, uint64_t(carry), &sum);
    carry = (unsigned char)(first | second);
    return sum;
}

// One 16-byte block; hibit is 1 for whole blocks (the 2^128 bit). h2 stays
// below 5 between blocks, so every column sum fits its 128 bits.
__attribute__((always_inline)) inline void polyBlockC(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t r0,
                                                      uint64_t r1, uint64_t s1, const uint8_t* m,
                                                      uint64_t hibit)
{
    unsigned char c = 0;
    h0 = addCarry(h0, load64(m), c);
    h1 = addCarry(h1, load64(m + 8), c);
    h2 += c + hibit;
    const u128 a = (u128)h0 * r0, b = (u128)h1 * s1, e = (u128)h0 * r1, f = (u128)h1 * r0;
    // d0 = a + b, d1 = e + f + h2 s1 + (d0 >> 64), d2 = h2 r0 + (d1 >> 64)
    c = 0;
    const uint64_t d0 = addCarry(uint64_t(a), uint64_t(b), c);
    const uint64_t d0High = addCarry(uint64_t(a >> 64), uint64_t(b >> 64), c);
    c = 0;
    uint64_t d1 = addCarry(uint64_t(e), uint64_t(f), c);
    uint64_t d1High = addCarry(uint64_t(e >> 64), uint64_t(f >> 64), c);
    c = 0;
    d1 = addCarry(d1, h2 * s1, c);
    d1High += c;
    c = 0;
    d1 = addCarry(d1, d0High, c);
    d1High += c;
    const uint64_t d2 = h2 * r0 + d1High;
    const uint64_t fold = (d2 & ~uint64_t(3)) + (d2 >> 2); // bits from 2^130 up, times 5
    c = 0;
    h0 = addCarry(d0, fold, c);
    h1 = addCarry(d1, 0, c);
    h2 = (d2 & 3) + c;
}

#if defined(__x86_64__)
// The same block in x86-64 instructions: GCC keeps neither the 128-bit sums
// nor the flags chain in registers once this is inlined into a long loop.
__attribute__((always_inline)) inline void polyBlock(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t r0,
                                                     uint64_t r1, uint64_t s1, const uint8_t* m,
                                                     uint64_t hibit)
{
    struct Block
    {
        uint8_t b[16];
    };
    uint64_t d0, d0High, d1, d1High, lo, hi;
    asm("addq (%[m]), %[h0]\n\t"
        "adcq 8(%[m]), %[h1]\n\t"
        "adcq %[hibit], %[h2]\n\t"
        "movq %[h0], %%rax\n\t"
        "mulq %[r0]\n\t" // h0 r0
        "movq %%rax, %[d0]\n\t"
        "movq %%rdx, %[d0High]\n\t"
        "movq %[h1], %%rax\n\t"
        "mulq %[s1]\n\t" // + h1 s1
        "addq %%rax, %[d0]\n\t"
        "adcq %%rdx, %[d0High]\n\t"
        "movq %[h0], %%rax\n\t"
        "mulq %[r1]\n\t" // h0 r1
        "movq %%rax, %[d1]\n\t"
        "movq %%rdx, %[d1High]\n\t"
        "movq %[h1], %%rax\n\t"
        "mulq %[r0]\n\t" // + h1 r0
        "addq %%rax, %[d1]\n\t"
        "adcq %%rdx, %[d1High]\n\t"
        "movq %[h2], %%rax\n\t"
        "imulq %[s1], %%rax\n\t" // + h2 s1
        "addq %%rax, %[d1]\n\t"
        "adcq $0, %[d1High]\n\t"
        "addq %[d0High], %[d1]\n\t" // + (d0 >> 64)
        "adcq $0, %[d1High]\n\t"
        "imulq %[r0], %[h2]\n\t" // d2 = h2 r0 + (d1 >> 64)
        "addq %[d1High], %[h2]\n\t"
        "movq %[h2], %%rax\n\t" // bits from 2^130 up, times 5
        "andq $-4, %%rax\n\t"
        "movq %[h2], %%rdx\n\t"
        "shrq $2, %%rdx\n\t"
        "addq %%rdx, %%rax\n\t"
        "andq $3, %[h2]\n\t"
        "addq %%rax, %[d0]\n\t"
        "adcq $0, %[d1]\n\t"
        "adcq $0, %[h2]\n\t"
        "movq %[d0], %[h0]\n\t"
        "movq %[d1], %[h1]"
        : [h0] "+&r"(h0), [h1] "+&r"(h1), [h2] "+&r"(h2), [d0] "=&r"(d0), [d0High] "=&r"(d0High),
          [d1] "=&r"(d1), [d1High] "=&r"(d1High), "=&a"(lo), "=&d"(hi)
        : [m] "r"(m), "m"(*reinterpret_cast<const Block*>(m)), [hibit] "ri"(hibit), [r0] "rm"(r0),
          [r1] "rm"(r1), [s1] "rm"(s1)
        : "cc");
}
#else
__attribute__((always_inline)) inline void polyBlock(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t r0,
                                                     uint64_t r1, uint64_t s1, const uint8_t* m,
                                                     uint64_t hibit)
{
    polyBlockC(h0, h1, h2, r0, r1, s1, m, hibit);
}
#endif

using PolyBlockFn = void (*)(uint64_t&, uint64_t&, uint64_t&, uint64_t, uint64_t, uint64_t, const uint8_t*,
                             uint64_t);

template <PolyBlockFn Block> void polyBlocksWith(Poly& p, const uint8_t* m, size_t blocks, uint64_t hibit)
{
    uint64_t h0 = p.h0, h1 = p.h1, h2 = p.h2;
    for (; blocks > 0; --blocks, m += 16)
        Block(h0, h1, h2, p.r0, p.r1, p.s1, m, hibit);
    p.h0 = h0;
    p.h1 = h1;
    p.h2 = h2;
}

// The portable block on the plain path, so the cross-checks hold the
// machine code to it.
void polyBlocksPortable(Poly& p, const uint8_t* m, size_t blocks, uint64_t hibit)
{
    polyBlocksWith<polyBlockC>(p, m, blocks, hibit);
}

void polyBlocks(Poly& p, const uint8_t* m, size_t blocks, uint64_t hibit = 1)
{
    polyBlocksWith<polyBlock>(p, m, blocks, hibit);
}

// --- Poly1305 over four blocks at once in AVX2: 26-bit limbs in 64-bit lanes ---
// Lane j takes every fourth block and multiplies by r^4; at the end the lanes
// are multiplied by r^4, r^3, r^2 and r and summed, which is Horner's rule
// regrouped (the long-message layout of Goll and Gueron).

constexpr uint64_t kMask26 = (1 << 26) - 1;

void toLimbs26(uint64_t l[5], uint64_t h0, uint64_t h1, uint64_t h2)
{
    l[0] = h0 & kMask26;
    l[1] = (h0 >> 26) & kMask26;
    l[2] = ((h0 >> 52) | (h1 << 12)) & kMask26;
    l[3] = (h1 >> 14) & kMask26;
    l[4] = (h1 >> 40) | (h2 << 24);
}

// Carries five column sums into 26-bit limbs (the top folds back times 5).
void carry26(uint64_t d[5])
{
    for (int i = 0; i < 4; ++i) {
        d[i + 1] += d[i] >> 26;
        d[i] &= kMask26;
    }
    d[0] += (d[4] >> 26) * 5;
    d[4] &= kMask26;
    d[1] += d[0] >> 26;
    d[0] &= kMask26;
}

// Sums of 26-bit columns (below 2^64) back to h in 64-bit limbs.
void fromLimbs26(Poly& p, uint64_t sum[5])
{
    carry26(sum);
    const u128 low = sum[0] + ((u128)sum[1] << 26) + ((u128)sum[2] << 52);
    const u128 high = (uint64_t)(low >> 64) + ((u128)sum[3] << 14) + ((u128)sum[4] << 40);
    p.h0 = (uint64_t)low;
    p.h1 = (uint64_t)high;
    p.h2 = (uint64_t)(high >> 64);
}

void mul26(uint64_t o[5], const uint64_t a[5], const uint64_t b[5])
{
    const uint64_t s1 = b[1] * 5, s2 = b[2] * 5, s3 = b[3] * 5, s4 = b[4] * 5;
    uint64_t d[5] = {
        a[0] * b[0] + a[1] * s4 + a[2] * s3 + a[3] * s2 + a[4] * s1,
        a[0] * b[1] + a[1] * b[0] + a[2] * s4 + a[3] * s3 + a[4] * s2,
        a[0] * b[2] + a[1] * b[1] + a[2] * b[0] + a[3] * s4 + a[4] * s3,
        a[0] * b[3] + a[1] * b[2] + a[2] * b[1] + a[3] * b[0] + a[4] * s4,
        a[0] * b[4] + a[1] * b[3] + a[2] * b[2] + a[3] * b[1] + a[4] * b[0],
    };
    carry26(d);
    for (int i = 0; i < 5; ++i)
        o[i] = d[i];
}

// A second Poly1305 state that the vector loop advances with the scalar
// multiplier, over blocks of its own, while the vector units do theirs.
struct SideRun
{
    uint64_t h0 = 0, h1 = 0, h2 = 0;
    const uint8_t* m = nullptr;
    size_t blocks = 0;
};

// Scalar blocks hashed per vector round: what rides along without slowing the
// vector loop down (measured; three already does).
constexpr size_t kSidePerRound = 2;

#if defined(__x86_64__)
#define ORVO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// d = h * r for four lanes; s holds 5 r (index 0 unused).
ORVO_AVX2_INLINE __m256i mul(__m256i a, __m256i b)
{
    return _mm256_mul_epu32(a, b);
}

ORVO_AVX2_INLINE __m256i add(__m256i a, __m256i b)
{
    return _mm256_add_epi64(a, b);
}

ORVO_AVX2_INLINE void mulLanes(__m256i d[5], const __m256i h[5], const __m256i r[5], const __m256i s[5])
{
    d[0] = add(add(add(mul(h[0], r[0]), mul(h[1], s[4])), add(mul(h[2], s[3]), mul(h[3], s[2]))),
               mul(h[4], s[1]));
    d[1] = add(add(add(mul(h[0], r[1]), mul(h[1], r[0])), add(mul(h[2], s[4]), mul(h[3], s[3]))),
               mul(h[4], s[2]));
    d[2] = add(add(add(mul(h[0], r[2]), mul(h[1], r[1])), add(mul(h[2], r[0]), mul(h[3], s[4]))),
               mul(h[4], s[3]));
    d[3] = add(add(add(mul(h[0], r[3]), mul(h[1], r[2])), add(mul(h[2], r[1]), mul(h[3], r[0]))),
               mul(h[4], s[4]));
    d[4] = add(add(add(mul(h[0], r[4]), mul(h[1], r[3])), add(mul(h[2], r[2]), mul(h[3], r[1]))),
               mul(h[4], r[0]));
}

// Carries the column sums back below 2^27 a limb in two interleaved chains
// (0 to 1 to 2 to 3 beside 3 to 4 to 0 to 1), which halves the latency of a
// full ripple; the next product still fits its 64 bits.
ORVO_AVX2_INLINE void carryLanes(__m256i d[5])
{
    const __m256i mask = _mm256_set1_epi64x(kMask26);
    __m256i c = _mm256_srli_epi64(d[0], 26), e = _mm256_srli_epi64(d[3], 26);
    d[0] = _mm256_and_si256(d[0], mask), d[3] = _mm256_and_si256(d[3], mask);
    d[1] = _mm256_add_epi64(d[1], c), d[4] = _mm256_add_epi64(d[4], e);
    c = _mm256_srli_epi64(d[1], 26), e = _mm256_srli_epi64(d[4], 26);
    d[1] = _mm256_and_si256(d[1], mask), d[4] = _mm256_and_si256(d[4], mask);
    d[2] = _mm256_add_epi64(d[2], c),
    d[0] = _mm256_add_epi64(d[0], _mm256_add_epi64(e, _mm256_slli_epi64(e, 2)));
    c = _mm256_srli_epi64(d[2], 26), e = _mm256_srli_epi64(d[0], 26);
    d[2] = _mm256_and_si256(d[2], mask), d[0] = _mm256_and_si256(d[0], mask);
    d[3] = _mm256_add_epi64(d[3], c), d[1] = _mm256_add_epi64(d[1], e);
    c = _mm256_srli_epi64(d[3], 26);
    d[3] = _mm256_and_si256(d[3], mask);
    d[4] = _mm256_add_epi64(d[4], c);
}

// Four blocks as limbs, lanes in the order blocks 0, 2, 1, 3 (the unpack
// order; the final multipliers follow it).
ORVO_AVX2_INLINE void loadLanes(__m256i m[5], const uint8_t* in)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
    const __m256i lo = _mm256_unpacklo_epi64(a, b), hi = _mm256_unpackhi_epi64(a, b);
    const __m256i mask = _mm256_set1_epi64x(kMask26);
    m[0] = _mm256_and_si256(lo, mask);
    m[1] = _mm256_and_si256(_mm256_srli_epi64(lo, 26), mask);
    m[2] = _mm256_and_si256(_mm256_or_si256(_mm256_srli_epi64(lo, 52), _mm256_slli_epi64(hi, 12)), mask);
    m[3] = _mm256_and_si256(_mm256_srli_epi64(hi, 14), mask);
    m[4] = _mm256_or_si256(_mm256_srli_epi64(hi, 40), _mm256_set1_epi64x(1 << 24));
}

ORVO_AVX2_INLINE void addLanes(__m256i h[5], const __m256i d[5], const __m256i in[5])
{
    for (int i = 0; i < 5; ++i)
        h[i] = _mm256_add_epi64(d[i], in[i]);
}

// r and 5 r broadcast to every lane, or one power a lane.
ORVO_AVX2_INLINE void powerLanes(__m256i r[5], __m256i s[5], const uint64_t* a, const uint64_t* b,
                                 const uint64_t* c, const uint64_t* d)
{
    for (int i = 0; i < 5; ++i) {
        r[i] = _mm256_setr_epi64x(a[i], b[i], c[i], d[i]);
        s[i] = _mm256_setr_epi64x(a[i] * 5, b[i] * 5, c[i] * 5, d[i] * 5);
    }
}

// Whole blocks, a multiple of eight and at least eight. Two accumulators of
// four lanes each take eight blocks a round (every lane times r^8), so one
// chain's multiply runs while the other's carries settle; at the end lane j
// is multiplied by r^(8-j). Each round also hashes kSidePerRound of side's
// blocks while it has some.
__attribute__((target("avx2"))) void polyBlocksAvx2(Poly& p, const uint8_t* m, size_t blocks, SideRun& side)
{
    uint64_t pw[9][5], hl[5];
    toLimbs26(pw[1], p.r0, p.r1, 0);
    for (int k = 2; k <= 8; ++k)
        mul26(pw[k], pw[k / 2], pw[k - k / 2]);
    toLimbs26(hl, p.h0, p.h1, p.h2);
    __m256i a[5], b[5], r[5], s[5], da[5], db[5], in[5];
    loadLanes(a, m);
    loadLanes(b, m + 64);
    for (int i = 0; i < 5; ++i)
        a[i] = _mm256_add_epi64(a[i], _mm256_setr_epi64x(hl[i], 0, 0, 0));
    powerLanes(r, s, pw[8], pw[8], pw[8], pw[8]);
    uint64_t h0 = side.h0, h1 = side.h1, h2 = side.h2;
    const uint8_t* sm = side.m;
    size_t sideLeft = side.blocks;
    for (size_t k = 8; k < blocks; k += 8) {
        mulLanes(da, a, r, s);
        mulLanes(db, b, r, s);
        if (sideLeft >= kSidePerRound) {
            for (size_t j = 0; j < kSidePerRound; ++j, sm += 16)
                polyBlock(h0, h1, h2, p.r0, p.r1, p.s1, sm, 1);
            sideLeft -= kSidePerRound;
        }
        carryLanes(da);
        carryLanes(db);
        loadLanes(in, m + 16 * k);
        addLanes(a, da, in);
        loadLanes(in, m + 16 * k + 64);
        addLanes(b, db, in);
    }
    side.h0 = h0, side.h1 = h1, side.h2 = h2, side.m = sm, side.blocks = sideLeft;
    // Lanes hold blocks 0, 2, 1, 3 of their four (the unpack order).
    powerLanes(r, s, pw[8], pw[6], pw[7], pw[5]);
    mulLanes(da, a, r, s);
    powerLanes(r, s, pw[4], pw[2], pw[3], pw[1]);
    mulLanes(db, b, r, s);
    uint64_t sum[5];
    for (int i = 0; i < 5; ++i) {
        alignas(32) uint64_t lane[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lane), _mm256_add_epi64(da[i], db[i]));
        sum[i] = lane[0] + lane[1] + lane[2] + lane[3];
    }
    fromLimbs26(p, sum);
    wipe(pw, sizeof pw);
}

#else
// Never called: bestLevel() is Plain here.
void polyBlocksAvx2(Poly&, const uint8_t*, size_t, SideRun&)
{
    __builtin_trap();
}
#endif

// r^n in 26-bit limbs (n at least 1), by squaring.
void powerOfR(uint64_t out[5], const Poly& p, size_t n)
{
    uint64_t base[5];
    toLimbs26(base, p.r0, p.r1, 0);
    bool started = false;
    for (; n > 0; n >>= 1) {
        if (n & 1) {
            if (started)
                mul26(out, out, base);
            else
                std::memcpy(out, base, sizeof base);
            started = true;
        }
        if (n > 1) mul26(base, base, base);
    }
    wipe(base, sizeof base);
}

// The vector loop over the first 8 / (8 + kSidePerRound) of the run, the
// scalar multiplier over the rest beside it from zero; then h = h r^rest + side.
void polyBlocksSplit(Poly& p, const uint8_t* m, size_t blocks)
{
    const size_t vector = 8 * (blocks / (8 + kSidePerRound));
    SideRun side;
    side.m = m + 16 * vector;
    side.blocks = blocks - vector;
    polyBlocksAvx2(p, m, vector, side);
    uint64_t h0 = side.h0, h1 = side.h1, h2 = side.h2;
    for (const uint8_t* sm = side.m; sm < m + 16 * blocks; sm += 16)
        polyBlock(h0, h1, h2, p.r0, p.r1, p.s1, sm, 1);
    uint64_t power[5], hl[5], sl[5];
    powerOfR(power, p, blocks - vector);
    toLimbs26(hl, p.h0, p.h1, p.h2);
    mul26(hl, hl, power);
    toLimbs26(sl, h0, h1, h2);
    for (int i = 0; i < 5; ++i)
        hl[i] += sl[i];
    fromLimbs26(p, hl);
    wipe(power, sizeof power), wipe(sl, sizeof sl);
}

// From this many blocks on the split run beats the scalar multiplier alone:
// the powers of r it needs cost about 300 ns (measured crossing near 100).
constexpr size_t kSplitMin = 128;

// Long runs go to the vector code, the rest block by block.
void polyBlocksAt(Level level, Poly& p, const uint8_t* m, size_t blocks, uint64_t hibit = 1)
{
    if (level == Plain)
        polyBlocksPortable(p, m, blocks, hibit);
    else if (level == Avx2 && blocks >= kSplitMin && hibit == 1)
        polyBlocksSplit(p, m, blocks);
    else
        polyBlocks(p, m, blocks, hibit);
}

// Data padded with zeros to a whole block, as the AEAD feeds it.
void polyPadded(Level level, Poly& p, const uint8_t* m, size_t len)
{
    polyBlocksAt(level, p, m, len / 16);
    if (len % 16) {
        uint8_t last[16] = {};
        std::memcpy(last, m + len - len % 16, len % 16);
        polyBlocksAt(level, p, last, 1);
    }
}

void polyFinish(Poly& p, uint8_t tag[16])
{
    // h < 2p here: take h - p when h + 5 reaches 2^130, in constant time.
    u128 t = (u128)p.h0 + 5;
    const uint64_t g0 = (uint64_t)t;
    t = (u128)p.h1 + (uint64_t)(t >> 64);
    const uint64_t g1 = (uint64_t)t;
    const uint64_t g2 = p.h2 + (uint64_t)(t >> 64);
    const uint64_t useG = 0 - (g2 >> 2);
    const uint64_t h0 = (p.h0 & ~useG) | (g0 & useG), h1 = (p.h1 & ~useG) | (g1 & useG);
    t = (u128)h0 + p.pad0;
    store64(tag, (uint64_t)t);
    store64(tag + 8, h1 + p.pad1 + (uint64_t)(t >> 64));
    wipe(&p, sizeof p);
}

void polyLengths(Level level, Poly& p, size_t adLen, size_t ctLen)
{
    uint8_t lengths[16];
    store64(lengths, adLen);
    store64(lengths + 8, ctLen);
    polyBlocksAt(level, p, lengths, 1);
}

#if defined(__x86_64__)
// --- four blocks in SSE2 registers (lane j of word i is word i of block counter + j) ---

inline __m128i rotl128(__m128i v, int n)
{
    return _mm_or_si128(_mm_slli_epi32(v, n), _mm_srli_epi32(v, 32 - n));
}

inline void quarter4(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    a = _mm_add_epi32(a, b);
    d = _mm_xor_si128(d, a);
    d = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d, 0xb1), 0xb1);
    c = _mm_add_epi32(c, d);
    b = rotl128(_mm_xor_si128(b, c), 12);
    a = _mm_add_epi32(a, b);
    d = rotl128(_mm_xor_si128(d, a), 8);
    c = _mm_add_epi32(c, d);
    b = rotl128(_mm_xor_si128(b, c), 7);
}

// 256 bytes of keystream XORed over in (or stored as they are when in is null).
void chacha4(uint8_t* out, const uint8_t* in, const uint32_t* s)
{
    __m128i x[16], o[16];
    for (int i = 0; i < 16; ++i)
        o[i] = _mm_set1_epi32(int(s[i]));
    o[12] = _mm_add_epi32(o[12], _mm_setr_epi32(0, 1, 2, 3));
    for (int i = 0; i < 16; ++i)
        x[i] = o[i];
    for (int r = 0; r < 10; ++r) {
        quarter4(x[0], x[4], x[8], x[12]);
        quarter4(x[1], x[5], x[9], x[13]);
        quarter4(x[2], x[6], x[10], x[14]);
        quarter4(x[3], x[7], x[11], x[15]);
        quarter4(x[0], x[5], x[10], x[15]);
        quarter4(x[1], x[6], x[11], x[12]);
        quarter4(x[2], x[7], x[8], x[13]);
        quarter4(x[3], x[4], x[9], x[14]);
    }
    for (int g = 0; g < 4; ++g) {
        const __m128i a0 = _mm_add_epi32(x[4 * g], o[4 * g]), a1 = _mm_add_epi32(x[4 * g + 1], o[4 * g + 1]);
        const __m128i a2 = _mm_add_epi32(x[4 * g + 2], o[4 * g + 2]),
                      a3 = _mm_add_epi32(x[4 * g + 3], o[4 * g + 3]);
        const __m128i t0 = _mm_unpacklo_epi32(a0, a1), t1 = _mm_unpacklo_epi32(a2, a3);
        const __m128i t2 = _mm_unpackhi_epi32(a0, a1), t3 = _mm_unpackhi_epi32(a2, a3);
        const __m128i b[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                              _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
        for (int j = 0; j < 4; ++j) {
            __m128i* dst = reinterpret_cast<__m128i*>(out + 64 * j + 16 * g);
            const __m128i v =
                in ? _mm_xor_si128(b[j],
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 64 * j + 16 * g)))
                   : b[j];
            _mm_storeu_si128(dst, v);
        }
    }
}

// --- eight blocks in AVX2 registers, with Poly1305 blocks woven between the rounds ---

#define ORVO_AVX2 __attribute__((target("avx2"), always_inline)) inline

ORVO_AVX2 void quarter8(__m256i* x, int a, int b, int c, int d, __m256i rot16, __m256i rot8)
{
    x[a] = _mm256_add_epi32(x[a], x[b]);
    x[d] = _mm256_shuffle_epi8(_mm256_xor_si256(x[d], x[a]), rot16);
    x[c] = _mm256_add_epi32(x[c], x[d]);
    x[b] = _mm256_xor_si256(x[b], x[c]);
    x[b] = _mm256_or_si256(_mm256_slli_epi32(x[b], 12), _mm256_srli_epi32(x[b], 20));
    x[a] = _mm256_add_epi32(x[a], x[b]);
    x[d] = _mm256_shuffle_epi8(_mm256_xor_si256(x[d], x[a]), rot8);
    x[c] = _mm256_add_epi32(x[c], x[d]);
    x[b] = _mm256_xor_si256(x[b], x[c]);
    x[b] = _mm256_or_si256(_mm256_slli_epi32(x[b], 7), _mm256_srli_epi32(x[b], 25));
}

ORVO_AVX2 void store8(uint8_t* out, const uint8_t* in, __m256i ks)
{
    if (in) ks = _mm256_xor_si256(ks, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ks);
}

// 512 bytes of keystream XORed over in (or stored when in is null). When p is
// given, `blocks` Poly1305 blocks from m are hashed in between the rounds.
__attribute__((target("avx2"))) void chacha8(uint8_t* out, const uint8_t* in, const uint32_t* s, Poly* p,
                                             const uint8_t* m, size_t blocks)
{
    const __m256i rot16 = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1,
                                           6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i rot8 = _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1, 2, 7,
                                          4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14);
    __m256i x[16], o[16];
    for (int i = 0; i < 16; ++i)
        o[i] = _mm256_set1_epi32(int(s[i]));
    o[12] = _mm256_add_epi32(o[12], _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int i = 0; i < 16; ++i)
        x[i] = o[i];
    uint64_t h0 = 0, h1 = 0, h2 = 0, r0 = 0, r1 = 0, s1 = 0;
    if (p) h0 = p->h0, h1 = p->h1, h2 = p->h2, r0 = p->r0, r1 = p->r1, s1 = p->s1;
    size_t hashed = 0;
    for (int r = 0; r < 10; ++r) {
        quarter8(x, 0, 4, 8, 12, rot16, rot8);
        quarter8(x, 1, 5, 9, 13, rot16, rot8);
        quarter8(x, 2, 6, 10, 14, rot16, rot8);
        quarter8(x, 3, 7, 11, 15, rot16, rot8);
        quarter8(x, 0, 5, 10, 15, rot16, rot8);
        quarter8(x, 1, 6, 11, 12, rot16, rot8);
        quarter8(x, 2, 7, 8, 13, rot16, rot8);
        quarter8(x, 3, 4, 9, 14, rot16, rot8);
        for (const size_t until = blocks * (r + 1) / 10; hashed < until; ++hashed)
            polyBlock(h0, h1, h2, r0, r1, s1, m + 16 * hashed, 1);
    }
    if (p) p->h0 = h0, p->h1 = h1, p->h2 = h2;
    __m256i t[4][4];
    for (int g = 0; g < 4; ++g) {
        const __m256i a0 = _mm256_add_epi32(x[4 * g], o[4 * g]);
        const __m256i a1 = _mm256_add_epi32(x[4 * g + 1], o[4 * g + 1]);
        const __m256i a2 = _mm256_add_epi32(x[4 * g + 2], o[4 * g + 2]);
        const __m256i a3 = _mm256_add_epi32(x[4 * g + 3], o[4 * g + 3]);
        const __m256i t0 = _mm256_unpacklo_epi32(a0, a1), t1 = _mm256_unpacklo_epi32(a2, a3);
        const __m256i t2 = _mm256_unpackhi_epi32(a0, a1), t3 = _mm256_unpackhi_epi32(a2, a3);
        t[g][0] = _mm256_unpacklo_epi64(t0, t1); // blocks 0 and 4
        t[g][1] = _mm256_unpackhi_epi64(t0, t1); // blocks 1 and 5
        t[g][2] = _mm256_unpacklo_epi64(t2, t3); // blocks 2 and 6
        t[g][3] = _mm256_unpackhi_epi64(t2, t3); // blocks 3 and 7
    }
    for (int j = 0; j < 4; ++j) {
        const size_t lo = 64 * j, hi = 64 * j + 256;
        store8(out + lo, in ? in + lo : nullptr, _mm256_permute2x128_si256(t[0][j], t[1][j], 0x20));
        store8(out + lo + 32, in ? in + lo + 32 : nullptr, _mm256_permute2x128_si256(t[2][j], t[3][j], 0x20));
        store8(out + hi, in ? in + hi : nullptr, _mm256_permute2x128_si256(t[0][j], t[1][j], 0x31));
        store8(out + hi + 32, in ? in + hi + 32 : nullptr, _mm256_permute2x128_si256(t[2][j], t[3][j], 0x31));
    }
}

__attribute__((target("avx2"))) void xorBytesAvx2(uint8_t* out, const uint8_t* in, const uint8_t* ks,
                                                  size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        store8(out + i, in + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks + i)));
    xorBytes(out + i, in + i, ks + i, n - i);
}

#else
void chacha4(uint8_t*, const uint8_t*, const uint32_t*)
{
    __builtin_trap();
}

void chacha8(uint8_t*, const uint8_t*, const uint32_t*, Poly*, const uint8_t*, size_t)
{
    __builtin_trap();
}

void xorBytesAvx2(uint8_t*, const uint8_t*, const uint8_t*, size_t)
{
    __builtin_trap();
}
#endif

// XORs the keystream from block s[12] over len bytes and moves s[12] past it.
void keystreamXor(Level level, uint8_t* out, const uint8_t* in, size_t len, uint32_t* s)
{
    alignas(32) uint8_t ks[512];
    size_t used = 0;
    if (level == Avx2) {
        for (; len >= 512; len -= 512, in += 512, out += 512, s[12] += 8)
            chacha8(out, in, s, nullptr, nullptr, 0);
        if (len > 256) {
            chacha8(ks, nullptr, s, nullptr, nullptr, 0);
            xorBytesAvx2(out, in, ks, len);
            s[12] += uint32_t((len + 63) / 64);
            used = len, len = 0;
        }
    }
    if (level >= Sse2) {
        for (; len >= 256; len -= 256, in += 256, out += 256, s[12] += 4)
            chacha4(out, in, s);
        if (len > 64) {
            chacha4(ks, nullptr, s);
            xorBytes(out, in, ks, len);
            s[12] += uint32_t((len + 63) / 64);
            used = len > used ? len : used, len = 0;
        }
    }
    for (; len > 0; s[12]++) {
        block(ks, s);
        const size_t n = len < 64 ? len : 64;
        xorBytes(out, in, ks, n);
        used = n > used ? n : used;
        len -= n, in += n, out += n;
    }
    wipe(ks, used == 0 ? 0 : (used + 63) & ~size_t(63));
}

// Seal and open on the plain and SSE2 paths: the keystream pass and the
// Poly1305 pass one after the other.
void sealSerial(Level level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                uint32_t* s, uint8_t tag[16])
{
    uint8_t polyKey[64];
    block(polyKey, s);
    s[12] = 1;
    Poly p;
    polyInit(p, polyKey);
    wipe(polyKey, sizeof polyKey);
    keystreamXor(level, out, in, len, s);
    polyPadded(level, p, ad, adLen);
    polyPadded(level, p, out, len);
    polyLengths(level, p, adLen, len);
    polyFinish(p, tag);
}

void tagSerial(Level level, const uint8_t* ad, size_t adLen, const uint8_t* ct, size_t ctLen,
               const uint32_t* s, uint8_t tag[16])
{
    uint8_t polyKey[64];
    block(polyKey, s);
    Poly p;
    polyInit(p, polyKey);
    wipe(polyKey, sizeof polyKey);
    polyPadded(level, p, ad, adLen);
    polyPadded(level, p, ct, ctLen);
    polyLengths(level, p, adLen, ctLen);
    polyFinish(p, tag);
}

#if defined(__x86_64__)
// AVX2 seal: blocks 0..7 give the Poly1305 key and the first 448 bytes; each
// later run of eight blocks hashes the ciphertext the run before it wrote.
__attribute__((target("avx2"))) void sealAvx2(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad,
                                              size_t adLen, uint32_t* s, uint8_t tag[16])
{
    alignas(32) uint8_t ks[512];
    chacha8(ks, nullptr, s, nullptr, nullptr, 0);
    s[12] += 8;
    Poly p;
    polyInit(p, ks);
    polyPadded(Avx2, p, ad, adLen);
    size_t done = len < 448 ? len : 448, hashed = 0;
    xorBytesAvx2(out, in, ks + 64, done);
    bool ksUsed = false;
    while (done < len) {
        const size_t n = len - done < 512 ? len - done : 512;
        if (n == 512) {
            chacha8(out + done, in + done, s, &p, out + hashed, (done - hashed) / 16);
        } else {
            chacha8(ks, nullptr, s, &p, out + hashed, (done - hashed) / 16);
            xorBytesAvx2(out + done, in + done, ks, n);
            ksUsed = true;
        }
        s[12] += 8;
        hashed = done;
        done += n;
    }
    polyPadded(Avx2, p, out + hashed, len - hashed);
    polyLengths(Avx2, p, adLen, len);
    polyFinish(p, tag);
    wipe(ks, ksUsed ? sizeof ks : 64);
}

// Where in a buffer with 4 KiB of slack to put data that is stored while in
// is loaded and later read while out is stored: half way round the larger gap
// between in and out modulo 4 KiB. A store and a later load 4 KiB apart (to
// the byte, in the low address bits) make the load wait for the store, which
// at a bad offset slows a long open by half.
uint8_t* awayFrom(uint8_t* slack, const uint8_t* in, const uint8_t* out)
{
    const size_t gap = (uintptr_t(out) - uintptr_t(in)) & 4095;
    const size_t place = gap <= 2048 ? (gap + 4096) / 2 : gap / 2;
    return slack + ((uintptr_t(in) + place - uintptr_t(slack)) & 4095 & ~size_t(31));
}

// AVX2 open of up to Max bytes: the keystream goes to the stack while the
// ciphertext is hashed; only a verified tag lets it reach out.
template <size_t Max>
__attribute__((target("avx2"))) bool openAvx2(uint8_t* out, const uint8_t* in, size_t ctLen,
                                              const uint8_t* ad, size_t adLen, uint32_t* s)
{
    alignas(32) uint8_t slack[Max + 64 + 512 + 4096];
    uint8_t* const ks = awayFrom(slack, in, out);
    chacha8(ks, nullptr, s, nullptr, nullptr, 0);
    Poly p;
    polyInit(p, ks);
    polyPadded(Avx2, p, ad, adLen);
    const size_t chunks = (ctLen + 64 + 511) / 512;
    const size_t whole = ctLen / 16;
    size_t hashed = 0;
    for (size_t k = 1; k < chunks; ++k) {
        s[12] += 8;
        const size_t take = whole - hashed < 32 ? whole - hashed : 32;
        chacha8(ks + 512 * k, nullptr, s, &p, in + 16 * hashed, take);
        hashed += take;
    }
    polyPadded(Avx2, p, in + 16 * hashed, ctLen - 16 * hashed);
    polyLengths(Avx2, p, adLen, ctLen);
    uint8_t tag[16];
    polyFinish(p, tag);
    uint8_t diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= tag[i] ^ in[ctLen + i];
    if (diff == 0) xorBytesAvx2(out, in, ks + 64, ctLen);
    wipe(ks, 512 * chunks);
    wipe(tag, sizeof tag);
    return diff == 0;
}

#else
void sealAvx2(uint8_t*, const uint8_t*, size_t, const uint8_t*, size_t, uint32_t*, uint8_t*)
{
    __builtin_trap();
}

template <size_t Max> bool openAvx2(uint8_t*, const uint8_t*, size_t, const uint8_t*, size_t, uint32_t*)
{
    __builtin_trap();
}
#endif

bool equal16(const uint8_t* a, const uint8_t* b)
{
    uint8_t d = 0;
    for (int i = 0; i < 16; ++i)
        d |= a[i] ^ b[i];
    return d == 0;
}

void hchacha20(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16])
{
    uint32_t x[16];
    setup(x, key, nonce + 4, load32(nonce));
    rounds(x);
    for (int i = 0; i < 4; ++i) {
        store32(out + 4 * i, x[i]);
        store32(out + 16 + 4 * i, x[12 + i]);
    }
    wipe(x, sizeof x);
}

Level usable(int level)
{
    if (level <= Plain) return Plain;
    return level >= Avx2 || bestLevel() < Sse2 ? bestLevel() : Sse2;
}

void chacha20XorAt(Level level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32],
                   const uint8_t nonce[12], uint32_t counter)
{
    uint32_t s[16];
    setup(s, key, nonce, counter);
    keystreamXor(level, out, in, len, s);
    wipe(s, sizeof s);
}

bool sealAt(Level level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
            const uint8_t key[32], const uint8_t nonce[12])
{
    if (len > kMaxAeadLength) return false;
    uint32_t s[16];
    setup(s, key, nonce, 0);
    uint8_t tag[16];
    if (level == Avx2)
        sealAvx2(out, in, len, ad, adLen, s, tag);
    else
        sealSerial(level, out, in, len, ad, adLen, s, tag);
    std::memcpy(out + len, tag, 16);
    wipe(s, sizeof s);
    return true;
}

bool openAt(Level level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
            const uint8_t key[32], const uint8_t nonce[12])
{
    if (len < 16 || len - 16 > kMaxAeadLength) return false;
    const size_t ctLen = len - 16;
    uint32_t s[16];
    setup(s, key, nonce, 0);
    bool ok;
    if (level == Avx2 && ctLen <= kStitchedShortMax) {
        ok = openAvx2<kStitchedShortMax>(out, in, ctLen, ad, adLen, s);
    } else if (level == Avx2 && ctLen <= kStitchedMax) {
        ok = openAvx2<kStitchedMax>(out, in, ctLen, ad, adLen, s);
    } else {
        uint8_t tag[16];
        tagSerial(level, ad, adLen, in, ctLen, s, tag);
        ok = equal16(tag, in + ctLen);
        wipe(tag, sizeof tag);
        s[12] = 1;
        if (ok) keystreamXor(level, out, in, ctLen, s);
    }
    wipe(s, sizeof s);
    return ok;
}

} // namespace

// Exposed for the library's own tests only. Levels: 0 plain, 1 SSE2, 2 AVX2
// (a level the CPU lacks falls back to the best it has).
int chachaBestLevelForTest()
{
    return bestLevel();
}

void chacha20XorAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32],
                               const uint8_t nonce[12], uint32_t counter)
{
    chacha20XorAt(usable(level), out, in, len, key, nonce, counter);
}

bool sealAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad,
                        size_t adLen, const uint8_t key[32], const uint8_t nonce[12])
{
    return sealAt(usable(level), out, in, len, ad, adLen, key, nonce);
}

bool openAtLevelForTest(int level, uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad,
                        size_t adLen, const uint8_t key[32], const uint8_t nonce[12])
{
    return openAt(usable(level), out, in, len, ad, adLen, key, nonce);
}

void poly1305AtLevelForTest(int level, uint8_t tag[16], const uint8_t* m, size_t len, const uint8_t key[32])
{
    Poly p;
    polyInit(p, key);
    polyBlocksAt(usable(level), p, m, len / 16);
    if (len % 16) {
        uint8_t last[16] = {};
        std::memcpy(last, m + len - len % 16, len % 16);
        last[len % 16] = 1;
        polyBlocksAt(usable(level), p, last, 1, 0);
    }
    polyFinish(p, tag);
}

void poly1305ForTest(uint8_t tag[16], const uint8_t* m, size_t len, const uint8_t key[32])
{
    poly1305AtLevelForTest(Plain, tag, m, len, key);
}

void hchacha20ForTest(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16])
{
    hchacha20(out, key, nonce);
}

void chacha20Xor(uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32], const uint8_t nonce[12],
                 uint32_t counter)
{
    chacha20XorAt(bestLevel(), out, in, len, key, nonce, counter);
}

bool chacha20Poly1305Seal(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12])
{
    return sealAt(bestLevel(), out, in, len, ad, adLen, key, nonce);
}

bool chacha20Poly1305Open(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12])
{
    return openAt(bestLevel(), out, in, len, ad, adLen, key, nonce);
}

bool xchacha20Poly1305Open(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                           const uint8_t key[32], const uint8_t nonce[24])
{
    uint8_t subkey[32], shortNonce[12] = {};
    hchacha20(subkey, key, nonce);
    std::memcpy(shortNonce + 4, nonce + 16, 8);
    const bool ok = chacha20Poly1305Open(out, in, len, ad, adLen, subkey, shortNonce);
    wipe(subkey, sizeof subkey);
    return ok;
}

} // namespace OrvoCrypto
