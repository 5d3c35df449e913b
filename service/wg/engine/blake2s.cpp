// BLAKE2s (RFC 7693), HMAC over it (RFC 2104 with a 64-byte block) and the
// Noise KDFs built on that HMAC.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"

#include <algorithm>

namespace OrvoCrypto {

using namespace Detail;

namespace {

constexpr uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                             0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Each row is the order in which one round takes the sixteen message words, two per mix() call.
constexpr uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// init() sets neither counter nor fill, so it needs a State that is fresh or was zeroed by the
// wipe in final(); hmacBlake2s() reuses one State this way.
struct State
{
    uint32_t h[8];
    uint64_t counter = 0;
    uint8_t block[64];
    size_t fill = 0;
    size_t outLen = 0;
};

inline void mix(uint32_t* v, int a, int b, int c, int d, uint32_t x, uint32_t y)
{
    v[a] = v[a] + v[b] + x;
    v[d] = rotr32(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = rotr32(v[b] ^ v[c], 12);
    v[a] = v[a] + v[b] + y;
    v[d] = rotr32(v[d] ^ v[a], 8);
    v[c] = v[c] + v[d];
    v[b] = rotr32(v[b] ^ v[c], 7);
}

void compress(State& s, const uint8_t* block, bool last)
{
    uint32_t m[16], v[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load32(block + 4 * i);
    for (int i = 0; i < 8; ++i) {
        v[i] = s.h[i];
        v[i + 8] = kIv[i];
    }
    // The byte count goes into the working state, so blocks with equal contents at different
    // positions compress differently.
    v[12] ^= static_cast<uint32_t>(s.counter);
    v[13] ^= static_cast<uint32_t>(s.counter >> 32);
    if (last) v[14] = ~v[14];
    for (const auto& r : kSigma) {
        mix(v, 0, 4, 8, 12, m[r[0]], m[r[1]]);
        mix(v, 1, 5, 9, 13, m[r[2]], m[r[3]]);
        mix(v, 2, 6, 10, 14, m[r[4]], m[r[5]]);
        mix(v, 3, 7, 11, 15, m[r[6]], m[r[7]]);
        // The first four calls mix the columns of the 4x4 state, these four its diagonals, so a
        // change in one column reaches the others.
        mix(v, 0, 5, 10, 15, m[r[8]], m[r[9]]);
        mix(v, 1, 6, 11, 12, m[r[10]], m[r[11]]);
        mix(v, 2, 7, 8, 13, m[r[12]], m[r[13]]);
        mix(v, 3, 4, 9, 14, m[r[14]], m[r[15]]);
    }
    for (int i = 0; i < 8; ++i)
        s.h[i] ^= v[i] ^ v[i + 8];
}

// The last block is held back until final(), which must flag it.
void update(State& s, const uint8_t* in, size_t len)
{
    while (len > 0) {
        // A full block is compressed only once more input arrives: 64 bytes stay buffered for
        // final(), while a 65th byte compresses them with counter 64 and leaves fill at 1.
        if (s.fill == 64) {
            s.counter += 64;
            compress(s, s.block, false);
            s.fill = 0;
        }
        const size_t take = std::min(len, 64 - s.fill);
        std::memcpy(s.block + s.fill, in, take);
        s.fill += take;
        in += take;
        len -= take;
    }
}

void init(State& s, size_t outLen, const uint8_t* key, size_t keyLen)
{
    std::memcpy(s.h, kIv, sizeof s.h);
    // Digest length, key length and the fixed fanout and depth of 1 share this word: 32 bytes out
    // gives 0x01010020 without a key and 0x01011020 with a 16-byte key.
    s.h[0] ^= 0x01010000u ^ static_cast<uint32_t>(keyLen << 8) ^ static_cast<uint32_t>(outLen);
    s.outLen = outLen;
    if (keyLen > 0) {
        uint8_t padded[64] = {};
        std::memcpy(padded, key, keyLen);
        // The padded key counts as a first 64-byte block; with empty input it stays buffered and
        // final() flags it as the last.
        update(s, padded, 64);
        wipe(padded, sizeof padded);
    }
}

void final(State& s, uint8_t* out)
{
    // Only bytes fed through update() are counted, not the zero padding: 65 unkeyed bytes end with
    // counter 65.
    s.counter += s.fill;
    std::memset(s.block + s.fill, 0, 64 - s.fill);
    compress(s, s.block, true);
    uint8_t digest[32];
    for (int i = 0; i < 8; ++i)
        store32(digest + 4 * i, s.h[i]);
    std::memcpy(out, digest, s.outLen);
    wipe(digest, sizeof digest);
    wipe(&s, sizeof s);
}

} // namespace

void blake2s(uint8_t* out, size_t outLen, const uint8_t* in, size_t inLen, const uint8_t* key, size_t keyLen)
{
    if (outLen < 1 || outLen > 32 || keyLen > 64) return;
    State s;
    init(s, outLen, key, keyLen);
    update(s, in, inLen);
    final(s, out);
}

void hmacBlake2s(uint8_t out[32], const uint8_t* key, size_t keyLen, const uint8_t* data, size_t dataLen)
{
    uint8_t pad[64] = {};
    if (keyLen > 64)
        blake2s(pad, 32, key, keyLen);
    else
        std::memcpy(pad, key, keyLen);
    for (uint8_t& b : pad)
        b ^= 0x36;
    uint8_t inner[32];
    State s;
    init(s, 32, nullptr, 0);
    update(s, pad, 64);
    update(s, data, dataLen);
    final(s, inner);
    // pad already holds key ^ 0x36, so XOR with both constants cancels the first and leaves key ^
    // 0x5c.
    for (uint8_t& b : pad)
        b ^= 0x36 ^ 0x5c;
    init(s, 32, nullptr, 0);
    update(s, pad, 64);
    update(s, inner, 32);
    final(s, out);
    wipe(pad, sizeof pad);
    wipe(inner, sizeof inner);
}

// Extract, then expand: tau0 keys each later HMAC, whose input is the previous output, if there is
// one, plus a counter byte. Null out2 and out3 skip their steps, but out3 needs out2 as well,
// since its input is the second output left in t.
void kdf3(uint8_t out1[32], uint8_t out2[32], uint8_t out3[32], const uint8_t* key, size_t keyLen,
          const uint8_t* input, size_t inputLen)
{
    uint8_t tau0[32], t[33];
    hmacBlake2s(tau0, key, keyLen, input, inputLen);
    t[0] = 0x01;
    // t can be input and output at once because hmacBlake2s() writes out only after it has
    // absorbed all the data.
    hmacBlake2s(t, tau0, 32, t, 1);
    std::memcpy(out1, t, 32);
    if (out2) {
        t[32] = 0x02;
        hmacBlake2s(t, tau0, 32, t, 33);
        std::memcpy(out2, t, 32);
    }
    if (out3) {
        t[32] = 0x03;
        hmacBlake2s(t, tau0, 32, t, 33);
        std::memcpy(out3, t, 32);
    }
    wipe(tau0, sizeof tau0);
    wipe(t, sizeof t);
}

void kdf1(uint8_t out1[32], const uint8_t* key, size_t keyLen, const uint8_t* input, size_t inputLen)
{
    kdf3(out1, nullptr, nullptr, key, keyLen, input, inputLen);
}

void kdf2(uint8_t out1[32], uint8_t out2[32], const uint8_t* key, size_t keyLen, const uint8_t* input,
          size_t inputLen)
{
    kdf3(out1, out2, nullptr, key, keyLen, input, inputLen);
}

void wipe(void* buf, size_t len)
{
    // One memset the compiler may not drop, not a byte loop: it runs per packet.
    if (len > 0) explicit_bzero(buf, len);
}

} // namespace OrvoCrypto
