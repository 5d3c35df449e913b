// ChaCha20, Poly1305 and their AEAD (RFC 8439), HChaCha20 and the XChaCha20
// open (draft-irtf-cfrg-xchacha). Poly1305 uses 44-bit limbs and 128-bit
// products; ChaCha20 runs four or eight blocks at once in vector registers.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace OrvoCrypto {

using namespace Detail;

namespace {

constexpr uint32_t kSigma[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
constexpr uint64_t kMaxAeadLength = (uint64_t(1) << 38) - 128;

template <typename W> inline void quarter(W& a, W& b, W& c, W& d)
{
    a += b;
    d ^= a;
    d = (d << 16) | (d >> 16);
    c += d;
    b ^= c;
    b = (b << 12) | (b >> 20);
    a += b;
    d ^= a;
    d = (d << 8) | (d >> 24);
    c += d;
    b ^= c;
    b = (b << 7) | (b >> 25);
}

// Twenty rounds over any word type (a scalar or a vector of lanes).
template <typename W> inline void rounds(W* x)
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

// N blocks side by side: lane j of word i is word i of block (counter + j).
typedef uint32_t Vec4 __attribute__((vector_size(16)));
typedef uint32_t Vec8 __attribute__((vector_size(32)));

template <typename Vec> struct Lanes
{
    static constexpr int N = sizeof(Vec) / 4;

    static inline void run(uint8_t* out, const uint8_t* in, const uint32_t* s)
    {
        Vec x[16], o[16], lane = {};
        for (int j = 0; j < N; ++j)
            lane[j] = static_cast<uint32_t>(j);
        for (int i = 0; i < 16; ++i)
            o[i] = Vec{} + s[i];
        o[12] += lane;
        for (int i = 0; i < 16; ++i)
            x[i] = o[i];
        rounds(x);
        for (int i = 0; i < 16; ++i)
            x[i] += o[i];
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < 16; ++i)
                store32(out + 64 * j + 4 * i, load32(in + 64 * j + 4 * i) ^ x[i][j]);
    }
};

// The eight-lane path exists on x86-64 only; other machines run the portable lanes.
#if defined(__x86_64__)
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

ORVO_AVX2 void xorStore8(uint8_t* out, const uint8_t* in, __m256i ks)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_xor_si256(v, ks));
}

// Eight blocks in AVX2 registers; 4x4 transposes put each block's words back
// in order before the XOR.
__attribute__((target("avx2"))) void xor8(uint8_t* out, const uint8_t* in, const uint32_t* s)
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
    for (int r = 0; r < 10; ++r) {
        quarter8(x, 0, 4, 8, 12, rot16, rot8);
        quarter8(x, 1, 5, 9, 13, rot16, rot8);
        quarter8(x, 2, 6, 10, 14, rot16, rot8);
        quarter8(x, 3, 7, 11, 15, rot16, rot8);
        quarter8(x, 0, 5, 10, 15, rot16, rot8);
        quarter8(x, 1, 6, 11, 12, rot16, rot8);
        quarter8(x, 2, 7, 8, 13, rot16, rot8);
        quarter8(x, 3, 4, 9, 14, rot16, rot8);
    }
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
        xorStore8(out + 64 * j, in + 64 * j, _mm256_permute2x128_si256(t[0][j], t[1][j], 0x20));
        xorStore8(out + 64 * j + 32, in + 64 * j + 32, _mm256_permute2x128_si256(t[2][j], t[3][j], 0x20));
        xorStore8(out + 64 * j + 256, in + 64 * j + 256, _mm256_permute2x128_si256(t[0][j], t[1][j], 0x31));
        xorStore8(out + 64 * j + 288, in + 64 * j + 288, _mm256_permute2x128_si256(t[2][j], t[3][j], 0x31));
    }
}

void xor4(uint8_t* out, const uint8_t* in, const uint32_t* s)
{
    Lanes<Vec4>::run(out, in, s);
}

bool haveAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#else
void xor8(uint8_t* out, const uint8_t* in, const uint32_t* s)
{
    Lanes<Vec8>::run(out, in, s);
}

void xor4(uint8_t* out, const uint8_t* in, const uint32_t* s)
{
    Lanes<Vec4>::run(out, in, s);
}

bool haveAvx2()
{
    return false;
}
#endif

// --- Poly1305 ---

struct Poly
{
    uint64_t r[3], s2[2], h[3] = {0, 0, 0}, pad[2];
};

constexpr uint64_t kMask44 = 0xfffffffffff, kMask42 = 0x3ffffffffff;

void polyInit(Poly& p, const uint8_t key[32])
{
    const uint64_t t0 = load64(key), t1 = load64(key + 8);
    p.r[0] = t0 & 0xffc0fffffff;
    p.r[1] = ((t0 >> 44) | (t1 << 20)) & 0xfffffc0ffff;
    p.r[2] = (t1 >> 24) & 0x00ffffffc0f;
    p.s2[0] = p.r[1] * (5 << 2);
    p.s2[1] = p.r[2] * (5 << 2);
    p.pad[0] = load64(key + 16);
    p.pad[1] = load64(key + 24);
}

// Whole 16-byte blocks; hibit is 2^128 in limb terms (1 << 40 of the top limb).
// Also built for BMI2/ADX CPUs (mulx); the loader picks the copy.
#if defined(__x86_64__)
__attribute__((target_clones("default", "arch=haswell")))
#endif
void
polyBlocks(Poly& p, const uint8_t* m, size_t blocks, uint64_t hibit = uint64_t(1) << 40)
{
    typedef unsigned __int128 u128;
    const uint64_t r0 = p.r[0], r1 = p.r[1], r2 = p.r[2], s1 = p.s2[0], s2 = p.s2[1];
    uint64_t h0 = p.h[0], h1 = p.h[1], h2 = p.h[2];
    for (; blocks > 0; --blocks, m += 16) {
        const uint64_t t0 = load64(m), t1 = load64(m + 8);
        h0 += t0 & kMask44;
        h1 += ((t0 >> 44) | (t1 << 20)) & kMask44;
        h2 += ((t1 >> 24) & kMask42) | hibit;
        const u128 d0 = (u128)h0 * r0 + (u128)h1 * s2 + (u128)h2 * s1;
        u128 d1 = (u128)h0 * r1 + (u128)h1 * r0 + (u128)h2 * s2;
        u128 d2 = (u128)h0 * r2 + (u128)h1 * r1 + (u128)h2 * r0;
        uint64_t c = (uint64_t)(d0 >> 44);
        h0 = (uint64_t)d0 & kMask44;
        d1 += c;
        c = (uint64_t)(d1 >> 44);
        h1 = (uint64_t)d1 & kMask44;
        d2 += c;
        c = (uint64_t)(d2 >> 42);
        h2 = (uint64_t)d2 & kMask42;
        h0 += c * 5;
        c = h0 >> 44;
        h0 &= kMask44;
        h1 += c;
    }
    p.h[0] = h0;
    p.h[1] = h1;
    p.h[2] = h2;
}

// Data padded with zeros to a whole block, as the AEAD feeds it.
void polyPadded(Poly& p, const uint8_t* m, size_t len)
{
    polyBlocks(p, m, len / 16);
    if (len % 16) {
        uint8_t last[16] = {};
        std::memcpy(last, m + len - len % 16, len % 16);
        polyBlocks(p, last, 1);
    }
}

void polyFinish(Poly& p, uint8_t tag[16])
{
    uint64_t h0 = p.h[0], h1 = p.h[1], h2 = p.h[2], c;
    for (int i = 0; i < 2; ++i) {
        c = h1 >> 44;
        h1 &= kMask44;
        h2 += c;
        c = h2 >> 42;
        h2 &= kMask42;
        h0 += c * 5;
        c = h0 >> 44;
        h0 &= kMask44;
        h1 += c;
    }
    uint64_t g0 = h0 + 5;
    c = g0 >> 44;
    g0 &= kMask44;
    uint64_t g1 = h1 + c;
    c = g1 >> 44;
    g1 &= kMask44;
    uint64_t g2 = h2 + c - (uint64_t(1) << 42);
    const uint64_t keepG = (g2 >> 63) - 1; // all ones when h >= p
    h0 = (h0 & ~keepG) | (g0 & keepG);
    h1 = (h1 & ~keepG) | (g1 & keepG);
    h2 = (h2 & ~keepG) | (g2 & keepG);
    const uint64_t t0 = p.pad[0], t1 = p.pad[1];
    h0 += t0 & kMask44;
    c = h0 >> 44;
    h0 &= kMask44;
    h1 += (((t0 >> 44) | (t1 << 20)) & kMask44) + c;
    c = h1 >> 44;
    h1 &= kMask44;
    h2 += ((t1 >> 24) & kMask42) + c;
    h2 &= kMask42;
    store64(tag, h0 | (h1 << 44));
    store64(tag + 8, (h1 >> 20) | (h2 << 24));
    wipe(&p, sizeof p);
}

void aeadTag(uint8_t tag[16], const uint8_t* ad, size_t adLen, const uint8_t* ct, size_t ctLen,
             const uint8_t key[32], const uint8_t nonce[12])
{
    uint8_t polyKey[64] = {};
    uint32_t s[16];
    setup(s, key, nonce, 0);
    block(polyKey, s);
    Poly p;
    polyInit(p, polyKey);
    polyPadded(p, ad, adLen);
    polyPadded(p, ct, ctLen);
    uint8_t lengths[16];
    store64(lengths, adLen);
    store64(lengths + 8, ctLen);
    polyBlocks(p, lengths, 1);
    polyFinish(p, tag);
    wipe(polyKey, sizeof polyKey);
    wipe(s, sizeof s);
}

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

} // namespace

// Exposed for the library's own tests only.
void poly1305ForTest(uint8_t tag[16], const uint8_t* m, size_t len, const uint8_t key[32])
{
    Poly p;
    polyInit(p, key);
    polyBlocks(p, m, len / 16);
    if (len % 16) {
        uint8_t last[16] = {};
        std::memcpy(last, m + len - len % 16, len % 16);
        last[len % 16] = 1;
        polyBlocks(p, last, 1, 0);
    }
    polyFinish(p, tag);
}

void hchacha20ForTest(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16])
{
    hchacha20(out, key, nonce);
}

void chacha20Xor(uint8_t* out, const uint8_t* in, size_t len, const uint8_t key[32], const uint8_t nonce[12],
                 uint32_t counter)
{
    uint32_t s[16];
    setup(s, key, nonce, counter);
    const bool wide = haveAvx2();
    if (wide) {
        for (; len >= 512; len -= 512, in += 512, out += 512, s[12] += 8)
            xor8(out, in, s);
    }
    for (; len >= 256; len -= 256, in += 256, out += 256, s[12] += 4)
        xor4(out, in, s);
    // A tail of several blocks: one more wide pass into a keystream buffer.
    alignas(32) uint8_t ks[512];
    if (wide && len > 128) {
        std::memset(ks, 0, sizeof ks);
        xor8(ks, ks, s);
        for (size_t i = 0; i < len; ++i)
            out[i] = in[i] ^ ks[i];
        len = 0;
    }
    for (; len > 0; s[12]++) {
        block(ks, s);
        const size_t n = len < 64 ? len : 64;
        for (size_t i = 0; i < n; ++i)
            out[i] = in[i] ^ ks[i];
        len -= n;
        in += n;
        out += n;
    }
    wipe(ks, sizeof ks);
    wipe(s, sizeof s);
}

bool chacha20Poly1305Seal(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12])
{
    if (len > kMaxAeadLength) return false;
    if (len > 0) chacha20Xor(out, in, len, key, nonce, 1);
    aeadTag(out + len, ad, adLen, out, len, key, nonce);
    return true;
}

bool chacha20Poly1305Open(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                          const uint8_t key[32], const uint8_t nonce[12])
{
    if (len < 16 || len - 16 > kMaxAeadLength) return false;
    uint8_t tag[16];
    aeadTag(tag, ad, adLen, in, len - 16, key, nonce);
    const bool ok = equal16(tag, in + len - 16);
    wipe(tag, sizeof tag);
    if (!ok) return false;
    if (len > 16) chacha20Xor(out, in, len - 16, key, nonce, 1);
    return true;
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
