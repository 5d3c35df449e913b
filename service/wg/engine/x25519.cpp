// X25519 (RFC 7748): the constant-time Montgomery ladder over GF(2^255 - 19).
// Two field representations: five 51-bit limbs with 128-bit products (the
// plain path, for every machine) and, on x86-64 CPUs with BMI2 and ADX, four
// 64-bit limbs multiplied with mulx, chosen once at run time.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"

// The mulx path exists on x86-64 only: the server program carries this file
// to machines of any kind, where the plain path serves.
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define ORVO_LADDER_CLONES __attribute__((target_clones("default", "arch=haswell")))
#define ORVO_MULX __attribute__((target("bmi2,adx")))
#define ORVO_MULX_INLINE __attribute__((target("bmi2,adx"), always_inline)) inline
// GCC would move the swaps into vector registers and back, which costs more
// than it saves.
#if defined(__clang__)
#define ORVO_MULX_LADDER ORVO_MULX
#else
#define ORVO_MULX_LADDER                                                                                     \
    __attribute__((target("bmi2,adx"), optimize("no-tree-vectorize", "no-tree-slp-vectorize")))
#endif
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

// A second copy for Haswell-class CPUs (mulx without ADX): the loader picks one
// at start-up.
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

#if defined(__x86_64__)
// --- four 64-bit limbs: values kept below 2^256, reduced by 2^256 = 38 ---

typedef unsigned long long u64;
typedef u64 Fq[4];

// o = (h * 2^256 + r) mod p, o < 2^256, for h below 2^58. A carry out of the
// fold leaves r below 38 * h, so adding 38 once more cannot carry.
ORVO_MULX_INLINE void fqFold(Fq o, u64 r0, u64 r1, u64 r2, u64 r3, u64 h)
{
    unsigned char c = _addcarry_u64(0, r0, h * 38, &r0);
    c = _addcarry_u64(c, r1, 0, &r1);
    c = _addcarry_u64(c, r2, 0, &r2);
    c = _addcarry_u64(c, r3, 0, &r3);
    o[0] = r0 + ((0 - (u64)c) & 38);
    o[1] = r1;
    o[2] = r2;
    o[3] = r3;
}

// Ends fqMul and fqSq: 38 * t[4..7] added into t[0..3] (t in r8..r15), the
// top word folded in once more, the result stored at o.
#define ORVO_FQ_REDUCE                                                                                       \
    "xorl %%eax, %%eax\n"                                                                                    \
    "movl $38, %%edx\n"                                                                                      \
    "mulxq %%r12, %%rax, %%rbx\n"                                                                            \
    "adcxq %%rax, %%r8\n"                                                                                    \
    "adoxq %%rbx, %%r9\n"                                                                                    \
    "mulxq %%r13, %%rax, %%rbx\n"                                                                            \
    "adcxq %%rax, %%r9\n"                                                                                    \
    "adoxq %%rbx, %%r10\n"                                                                                   \
    "mulxq %%r14, %%rax, %%rbx\n"                                                                            \
    "adcxq %%rax, %%r10\n"                                                                                   \
    "adoxq %%rbx, %%r11\n"                                                                                   \
    "mulxq %%r15, %%rax, %%r12\n"                                                                            \
    "adcxq %%rax, %%r11\n"                                                                                   \
    "movl $0, %%eax\n"                                                                                       \
    "adoxq %%rax, %%r12\n"                                                                                   \
    "adcxq %%rax, %%r12\n"                                                                                   \
    "imulq $38, %%r12, %%r12\n"                                                                              \
    "addq %%r12, %%r8\n"                                                                                     \
    "adcq %%rax, %%r9\n"                                                                                     \
    "adcq %%rax, %%r10\n"                                                                                    \
    "adcq %%rax, %%r11\n"                                                                                    \
    "sbbq %%rax, %%rax\n"                                                                                    \
    "andl $38, %%eax\n"                                                                                      \
    "addq %%rax, %%r8\n"                                                                                     \
    "movq %%r8, 0(%[o])\n"                                                                                   \
    "movq %%r9, 8(%[o])\n"                                                                                   \
    "movq %%r10, 16(%[o])\n"                                                                                 \
    "movq %%r11, 24(%[o])\n"

// o = a * b mod p, the 512-bit product in r8..r15. Written by hand: the
// compiler's intrinsics neither keep the adcx and adox carry chains apart nor
// the product in registers. Memory is read and written through the operands
// named, so the compiler may keep other values in registers across.
ORVO_MULX_INLINE void fqMul(Fq o, const Fq a, const Fq b)
{
    asm(
        // Row 0: b[0] * a, one carry chain.
        "movq 0(%[b]), %%rdx\n"
        "mulxq 0(%[a]), %%r8, %%r9\n"
        "mulxq 8(%[a]), %%rax, %%r10\n"
        "addq %%rax, %%r9\n"
        "mulxq 16(%[a]), %%rax, %%r11\n"
        "adcq %%rax, %%r10\n"
        "mulxq 24(%[a]), %%rax, %%r12\n"
        "adcq %%rax, %%r11\n"
        "adcq $0, %%r12\n"
        // Rows 1 to 3: low halves on the carry flag, high halves on the overflow flag.
        "movq 8(%[b]), %%rdx\n"
        "xorl %%eax, %%eax\n"
        "mulxq 0(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r9\n"
        "adoxq %%rbx, %%r10\n"
        "mulxq 8(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r10\n"
        "adoxq %%rbx, %%r11\n"
        "mulxq 16(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r11\n"
        "adoxq %%rbx, %%r12\n"
        "mulxq 24(%[a]), %%rax, %%r13\n"
        "adcxq %%rax, %%r12\n"
        "movl $0, %%eax\n"
        "adoxq %%rax, %%r13\n"
        "adcxq %%rax, %%r13\n"
        "movq 16(%[b]), %%rdx\n"
        "xorl %%eax, %%eax\n"
        "mulxq 0(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r10\n"
        "adoxq %%rbx, %%r11\n"
        "mulxq 8(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r11\n"
        "adoxq %%rbx, %%r12\n"
        "mulxq 16(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r12\n"
        "adoxq %%rbx, %%r13\n"
        "mulxq 24(%[a]), %%rax, %%r14\n"
        "adcxq %%rax, %%r13\n"
        "movl $0, %%eax\n"
        "adoxq %%rax, %%r14\n"
        "adcxq %%rax, %%r14\n"
        "movq 24(%[b]), %%rdx\n"
        "xorl %%eax, %%eax\n"
        "mulxq 0(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r11\n"
        "adoxq %%rbx, %%r12\n"
        "mulxq 8(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r12\n"
        "adoxq %%rbx, %%r13\n"
        "mulxq 16(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r13\n"
        "adoxq %%rbx, %%r14\n"
        "mulxq 24(%[a]), %%rax, %%r15\n"
        "adcxq %%rax, %%r14\n"
        "movl $0, %%eax\n"
        "adoxq %%rax, %%r15\n"
        "adcxq %%rax, %%r15\n" ORVO_FQ_REDUCE
        : "=m"(*(u64(*)[4])o)
        : [o] "r"(o), [a] "r"(a), [b] "r"(b), "m"(*(const u64(*)[4])a), "m"(*(const u64(*)[4])b)
        : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc");
}

// The six cross products once, doubled, plus the four squares.
ORVO_MULX_INLINE void fqSq(Fq o, const Fq a)
{
    asm( // Cross products a[i] * a[j], i < j, into t[1..6].
        "movq 0(%[a]), %%rdx\n"
        "mulxq 8(%[a]), %%r9, %%r10\n"
        "mulxq 16(%[a]), %%rax, %%r11\n"
        "addq %%rax, %%r10\n"
        "mulxq 24(%[a]), %%rax, %%r12\n"
        "adcq %%rax, %%r11\n"
        "adcq $0, %%r12\n"
        "movq 8(%[a]), %%rdx\n"
        "xorl %%eax, %%eax\n"
        "mulxq 16(%[a]), %%rax, %%rbx\n"
        "adcxq %%rax, %%r11\n"
        "adoxq %%rbx, %%r12\n"
        "mulxq 24(%[a]), %%rax, %%r13\n"
        "adcxq %%rax, %%r12\n"
        "movl $0, %%eax\n"
        "adoxq %%rax, %%r13\n"
        "adcxq %%rax, %%r13\n"
        "movq 16(%[a]), %%rdx\n"
        "mulxq 24(%[a]), %%rax, %%r14\n"
        "addq %%rax, %%r13\n"
        "adcq $0, %%r14\n"
        // Doubled on the carry flag, the squares added on the overflow flag.
        "xorl %%r15d, %%r15d\n"
        "movq 0(%[a]), %%rdx\n"
        "mulxq %%rdx, %%r8, %%rax\n"
        "adcxq %%r9, %%r9\n"
        "adoxq %%rax, %%r9\n"
        "movq 8(%[a]), %%rdx\n"
        "mulxq %%rdx, %%rax, %%rbx\n"
        "adcxq %%r10, %%r10\n"
        "adoxq %%rax, %%r10\n"
        "adcxq %%r11, %%r11\n"
        "adoxq %%rbx, %%r11\n"
        "movq 16(%[a]), %%rdx\n"
        "mulxq %%rdx, %%rax, %%rbx\n"
        "adcxq %%r12, %%r12\n"
        "adoxq %%rax, %%r12\n"
        "adcxq %%r13, %%r13\n"
        "adoxq %%rbx, %%r13\n"
        "movq 24(%[a]), %%rdx\n"
        "mulxq %%rdx, %%rax, %%rbx\n"
        "adcxq %%r14, %%r14\n"
        "adoxq %%rax, %%r14\n"
        "adcxq %%r15, %%r15\n"
        "adoxq %%rbx, %%r15\n" ORVO_FQ_REDUCE
        : "=m"(*(u64(*)[4])o)
        : [o] "r"(o), [a] "r"(a), "m"(*(const u64(*)[4])a)
        : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc");
}

ORVO_MULX_INLINE void fqSqN(Fq o, const Fq a, int n)
{
    fqSq(o, a);
    while (--n > 0)
        fqSq(o, o);
}

// A carry out stands for 2^256 = 38, added back; a second carry leaves the
// low word below 38, so the last addition cannot carry.
ORVO_MULX_INLINE void fqAdd(Fq o, const Fq a, const Fq b)
{
    u64 t0, t1, t2, t3, c;
    asm("movq 0(%[a]), %[t0]\n"
        "movq 8(%[a]), %[t1]\n"
        "movq 16(%[a]), %[t2]\n"
        "movq 24(%[a]), %[t3]\n"
        "addq 0(%[b]), %[t0]\n"
        "adcq 8(%[b]), %[t1]\n"
        "adcq 16(%[b]), %[t2]\n"
        "adcq 24(%[b]), %[t3]\n"
        "sbbq %[c], %[c]\n"
        "andl $38, %k[c]\n"
        "addq %[c], %[t0]\n"
        "adcq $0, %[t1]\n"
        "adcq $0, %[t2]\n"
        "adcq $0, %[t3]\n"
        "sbbq %[c], %[c]\n"
        "andl $38, %k[c]\n"
        "addq %[c], %[t0]\n"
        "movq %[t0], 0(%[o])\n"
        "movq %[t1], 8(%[o])\n"
        "movq %[t2], 16(%[o])\n"
        "movq %[t3], 24(%[o])\n"
        : "=m"(*(u64(*)[4])o), [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [c] "=&r"(c)
        : [o] "r"(o), [a] "r"(a), [b] "r"(b), "m"(*(const u64(*)[4])a), "m"(*(const u64(*)[4])b)
        : "cc");
}

// The same with borrows: -2^256 = -38, and a second borrow leaves the value
// near 2^256, so the last subtraction cannot borrow.
ORVO_MULX_INLINE void fqSub(Fq o, const Fq a, const Fq b)
{
    u64 t0, t1, t2, t3, c;
    asm("movq 0(%[a]), %[t0]\n"
        "movq 8(%[a]), %[t1]\n"
        "movq 16(%[a]), %[t2]\n"
        "movq 24(%[a]), %[t3]\n"
        "subq 0(%[b]), %[t0]\n"
        "sbbq 8(%[b]), %[t1]\n"
        "sbbq 16(%[b]), %[t2]\n"
        "sbbq 24(%[b]), %[t3]\n"
        "sbbq %[c], %[c]\n"
        "andl $38, %k[c]\n"
        "subq %[c], %[t0]\n"
        "sbbq $0, %[t1]\n"
        "sbbq $0, %[t2]\n"
        "sbbq $0, %[t3]\n"
        "sbbq %[c], %[c]\n"
        "andl $38, %k[c]\n"
        "subq %[c], %[t0]\n"
        "movq %[t0], 0(%[o])\n"
        "movq %[t1], 8(%[o])\n"
        "movq %[t2], 16(%[o])\n"
        "movq %[t3], 24(%[o])\n"
        : "=m"(*(u64(*)[4])o), [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [c] "=&r"(c)
        : [o] "r"(o), [a] "r"(a), [b] "r"(b), "m"(*(const u64(*)[4])a), "m"(*(const u64(*)[4])b)
        : "cc");
}

ORVO_MULX_INLINE void fqMulSmall(Fq o, const Fq a, u64 k)
{
    u64 h0, h1, h2, h3;
    u64 r0 = _mulx_u64(a[0], k, &h0);
    u64 r1 = _mulx_u64(a[1], k, &h1);
    u64 r2 = _mulx_u64(a[2], k, &h2);
    u64 r3 = _mulx_u64(a[3], k, &h3);
    unsigned char c = _addcarry_u64(0, r1, h0, &r1);
    c = _addcarry_u64(c, r2, h1, &r2);
    c = _addcarry_u64(c, r3, h2, &r3);
    fqFold(o, r0, r1, r2, r3, h3 + c);
}

ORVO_MULX_INLINE void fqSwap(Fq a, Fq b, u64 bit)
{
    const u64 mask = 0 - bit;
    for (int i = 0; i < 4; ++i) {
        const u64 x = mask & (a[i] ^ b[i]);
        a[i] ^= x;
        b[i] ^= x;
    }
}

// z^(p - 2), the same chain as the plain path's.
ORVO_MULX_INLINE void fqInvert(Fq o, const Fq z)
{
    Fq z2, z9, z11, a, b, c, t;
    fqSq(z2, z);
    fqSqN(t, z2, 2);
    fqMul(z9, t, z);
    fqMul(z11, z9, z2);
    fqSq(t, z11);
    fqMul(a, t, z9); // 2^5 - 1
    fqSqN(t, a, 5);
    fqMul(a, t, a); // 2^10 - 1
    fqSqN(t, a, 10);
    fqMul(b, t, a); // 2^20 - 1
    fqSqN(t, b, 20);
    fqMul(t, t, b); // 2^40 - 1
    fqSqN(t, t, 10);
    fqMul(b, t, a); // 2^50 - 1
    fqSqN(t, b, 50);
    fqMul(c, t, b); // 2^100 - 1
    fqSqN(t, c, 100);
    fqMul(t, t, c); // 2^200 - 1
    fqSqN(t, t, 50);
    fqMul(t, t, b); // 2^250 - 1
    fqSqN(t, t, 5);
    fqMul(o, t, z11); // 2^255 - 21
}

// The canonical value of f < 2^256: bit 255 folded in as 19, then p
// subtracted when f + 19 reaches 2^255.
ORVO_MULX_INLINE void fqToBytes(uint8_t s[32], const Fq f)
{
    u64 r[4], q[4];
    unsigned char c = _addcarry_u64(0, f[0], (f[3] >> 63) * 19, &r[0]);
    c = _addcarry_u64(c, f[1], 0, &r[1]);
    c = _addcarry_u64(c, f[2], 0, &r[2]);
    _addcarry_u64(c, f[3] & 0x7fffffffffffffff, 0, &r[3]);
    c = _addcarry_u64(0, r[0], 19, &q[0]);
    c = _addcarry_u64(c, r[1], 0, &q[1]);
    c = _addcarry_u64(c, r[2], 0, &q[2]);
    _addcarry_u64(c, r[3], 0, &q[3]);
    const u64 useQ = 0 - (q[3] >> 63);
    q[3] &= 0x7fffffffffffffff;
    for (int i = 0; i < 4; ++i)
        store64(s + 8 * i, (q[i] & useQ) | (r[i] & ~useQ));
}

ORVO_MULX_LADDER void ladderMulx(uint8_t out[32], const uint8_t e[32], const uint8_t point[32])
{
    Fq x1, x2 = {1}, z2 = {0}, x3, z3 = {1}, a, aa, b, bb, ee, c, d, da, cb, s, t, u;
    for (int i = 0; i < 4; ++i)
        x1[i] = load64(point + 8 * i);
    x1[3] &= 0x7fffffffffffffff;
    for (int i = 0; i < 4; ++i)
        x3[i] = x1[i];
    u64 swap = 0;
    for (int pos = 254; pos >= 0; --pos) {
        const u64 bit = (e[pos >> 3] >> (pos & 7)) & 1;
        swap ^= bit;
        fqSwap(x2, x3, swap);
        fqSwap(z2, z3, swap);
        swap = bit;
        // The step's operations in groups that do not wait on each other,
        // so that the multiplier always has independent work.
        fqAdd(a, x2, z2);
        fqSub(b, x2, z2);
        fqAdd(c, x3, z3);
        fqSub(d, x3, z3);
        fqSq(aa, a);
        fqSq(bb, b);
        fqMul(da, d, a);
        fqMul(cb, c, b);
        fqSub(ee, aa, bb);
        fqMul(x2, aa, bb);
        fqAdd(s, da, cb);
        fqSub(t, da, cb);
        fqMulSmall(u, ee, 121665);
        fqSq(x3, s);
        fqSq(t, t);
        fqAdd(u, aa, u);
        fqMul(z2, ee, u);
        fqMul(z3, x1, t);
    }
    fqSwap(x2, x3, swap);
    fqSwap(z2, z3, swap);
    fqInvert(z2, z2);
    fqMul(x2, x2, z2);
    fqToBytes(out, x2);
}

// CPUID leaf 7: EBX bit 8 is BMI2 (mulx), bit 19 ADX.
bool cpuHasMulx()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & (1u << 8)) && (ebx & (1u << 19));
}
#endif

enum Level
{
    Plain = 0,
    Mulx = 1
};

Level bestLevel()
{
#if defined(__x86_64__)
    static const Level level = cpuHasMulx() ? Mulx : Plain;
    return level;
#else
    return Plain;
#endif
}

void ladderAt(Level level, uint8_t out[32], const uint8_t e[32], const uint8_t point[32])
{
#if defined(__x86_64__)
    if (level == Mulx) return ladderMulx(out, e, point);
#endif
    (void)level;
    ladder(out, e, point);
}

bool x25519At(Level level, uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32])
{
    uint8_t e[32];
    std::memcpy(e, scalar, 32);
    e[0] &= 248;
    e[31] &= 127;
    e[31] |= 64;
    ladderAt(level, out, e, point);
    wipe(e, sizeof e);
    uint8_t any = 0;
    for (int i = 0; i < 32; ++i)
        any |= out[i];
    return any != 0;
}

} // namespace

// Exposed for the library's own tests only. Levels: 0 plain, 1 mulx (a level
// the CPU lacks falls back to the plain path).
int x25519BestLevelForTest()
{
    return bestLevel();
}

bool x25519AtLevelForTest(int level, uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32])
{
    return x25519At(level == Mulx ? bestLevel() : Plain, out, scalar, point);
}

bool x25519(uint8_t out[32], const uint8_t scalar[32], const uint8_t point[32])
{
    return x25519At(bestLevel(), out, scalar, point);
}

void x25519PublicKey(uint8_t out[32], const uint8_t scalar[32])
{
    static const uint8_t kBase[32] = {9};
    x25519(out, scalar, kBase);
}

} // namespace OrvoCrypto
