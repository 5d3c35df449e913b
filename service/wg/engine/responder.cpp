// The responder's side of the handshake before a peer is known, and its
// cookie replies: type 4, receiver 4, nonce 24, XChaCha20-Poly1305 of the
// cookie with mac1 as associated data.
#include "service/wg/engine/responder.h"

#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <cstring>

namespace OrvoWg {

using OrvoCrypto::Detail::load32;
using OrvoCrypto::Detail::rotl32;
using OrvoCrypto::Detail::store32;

namespace {

const uint8_t kZeroNonce[12] = {};
constexpr uint64_t kSecretLifetimeMs = 120000;

void labelledHash(Responder::Key& out, const char* label, const Responder::Key& key)
{
    uint8_t buf[40];
    std::memcpy(buf, label, 8);
    std::memcpy(buf + 8, key.data(), 32);
    OrvoCrypto::blake2s(out.data(), 32, buf, sizeof buf);
}

void mixHash(Responder::Key& h, const uint8_t* data, size_t len)
{
    uint8_t buf[32 + 48];
    std::memcpy(buf, h.data(), 32);
    std::memcpy(buf + 32, data, len);
    OrvoCrypto::blake2s(h.data(), 32, buf, 32 + len);
}

void quarter(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d)
{
    a += b, d = rotl32(d ^ a, 16);
    c += d, b = rotl32(b ^ c, 12);
    a += b, d = rotl32(d ^ a, 8);
    c += d, b = rotl32(b ^ c, 7);
}

// HChaCha20 (draft-irtf-cfrg-xchacha section 2.2).
void hchacha20(uint8_t out[32], const uint8_t key[32], const uint8_t nonce[16])
{
    uint32_t x[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        x[4 + i] = load32(key + 4 * i);
    for (int i = 0; i < 4; ++i)
        x[12 + i] = load32(nonce + 4 * i);
    for (int i = 0; i < 10; ++i) {
        quarter(x[0], x[4], x[8], x[12]), quarter(x[1], x[5], x[9], x[13]);
        quarter(x[2], x[6], x[10], x[14]), quarter(x[3], x[7], x[11], x[15]);
        quarter(x[0], x[5], x[10], x[15]), quarter(x[1], x[6], x[11], x[12]);
        quarter(x[2], x[7], x[8], x[13]), quarter(x[3], x[4], x[9], x[14]);
    }
    for (int i = 0; i < 4; ++i) {
        store32(out + 4 * i, x[i]);
        store32(out + 16 + 4 * i, x[12 + i]);
    }
    OrvoCrypto::wipe(x, sizeof x);
}

void xchachaSeal(uint8_t* out, const uint8_t* in, size_t len, const uint8_t* ad, size_t adLen,
                 const uint8_t key[32], const uint8_t nonce[24])
{
    uint8_t subkey[32], shortNonce[12] = {};
    hchacha20(subkey, key, nonce);
    std::memcpy(shortNonce + 4, nonce + 16, 8);
    OrvoCrypto::chacha20Poly1305Seal(out, in, len, ad, adLen, subkey, shortNonce);
    OrvoCrypto::wipe(subkey, sizeof subkey);
}

} // namespace

Responder::Responder() = default;

Responder::~Responder()
{
    OrvoCrypto::wipe(ourPrivate.data(), 32);
    OrvoCrypto::wipe(secret.data(), 32);
}

void Responder::configure(const Key& privateKey)
{
    ourPrivate = privateKey;
    ourPrivate[0] &= 248;
    ourPrivate[31] = (ourPrivate[31] & 127) | 64;
    OrvoCrypto::x25519PublicKey(ourPublic.data(), ourPrivate.data());
    labelledHash(mac1Key, Protocol::kLabelMac1, ourPublic);
    labelledHash(cookieKey, Protocol::kLabelCookie, ourPublic);
    OrvoCrypto::blake2s(initialChainingKey.data(), 32,
                        reinterpret_cast<const uint8_t*>(Protocol::kConstruction),
                        sizeof Protocol::kConstruction - 1);
    uint8_t buf[32 + sizeof Protocol::kIdentifier - 1];
    std::memcpy(buf, initialChainingKey.data(), 32);
    std::memcpy(buf + 32, Protocol::kIdentifier, sizeof Protocol::kIdentifier - 1);
    OrvoCrypto::blake2s(initialHash.data(), 32, buf, sizeof buf);
    secretSet = false;
}

bool Responder::mac1Valid(const uint8_t* msg, size_t len) const
{
    if (len < 32) return false;
    uint8_t expected[16];
    OrvoCrypto::blake2s(expected, 16, msg, len - 32, mac1Key.data(), 32);
    uint8_t diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= expected[i] ^ msg[len - 32 + i];
    return diff == 0;
}

// The initiation's first two steps (e, es) and the static it opens; the
// peer's engine runs the whole message again.
bool Responder::initiatorStatic(const uint8_t* msg, Key* out) const
{
    Key h = initialHash, c = initialChainingKey, k{}, dh{};
    mixHash(h, ourPublic.data(), 32);
    OrvoCrypto::kdf1(c.data(), c.data(), 32, msg + 8, 32);
    mixHash(h, msg + 8, 32);
    bool ok = OrvoCrypto::x25519(dh.data(), ourPrivate.data(), msg + 8);
    OrvoCrypto::kdf2(c.data(), k.data(), c.data(), 32, dh.data(), 32);
    ok =
        ok && OrvoCrypto::chacha20Poly1305Open(out->data(), msg + 40, 48, h.data(), 32, k.data(), kZeroNonce);
    OrvoCrypto::wipe(c.data(), 32);
    OrvoCrypto::wipe(k.data(), 32);
    OrvoCrypto::wipe(dh.data(), 32);
    return ok;
}

void Responder::cookieFor(uint8_t out[16], const uint8_t* source, size_t sourceLen, uint64_t nowMs)
{
    if (!secretSet || nowMs - secretMs >= kSecretLifetimeMs) {
        OrvoCrypto::randomBytes(secret.data(), secret.size());
        secretMs = nowMs;
        secretSet = true;
    }
    OrvoCrypto::blake2s(out, 16, source, sourceLen, secret.data(), 32);
}

bool Responder::mac2Valid(const uint8_t* msg, size_t len, const uint8_t* source, size_t sourceLen,
                          uint64_t nowMs)
{
    if (len < 32) return false;
    uint8_t cookie[16], expected[16];
    cookieFor(cookie, source, sourceLen, nowMs);
    OrvoCrypto::blake2s(expected, 16, msg, len - 16, cookie, 16);
    uint8_t diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= expected[i] ^ msg[len - 16 + i];
    return diff == 0;
}

void Responder::cookieReply(const uint8_t* initiation, const uint8_t* source, size_t sourceLen, uint32_t type,
                            uint8_t out[64], uint64_t nowMs)
{
    uint8_t cookie[16];
    cookieFor(cookie, source, sourceLen, nowMs);
    store32(out, type);
    std::memcpy(out + 4, initiation + 4, 4);
    OrvoCrypto::randomBytes(out + 8, 24);
    const uint8_t* mac1 = initiation + Protocol::kInitiationSize - 32;
    xchachaSeal(out + 32, cookie, 16, mac1, 16, cookieKey.data(), out + 8);
    OrvoCrypto::wipe(cookie, sizeof cookie);
}

} // namespace OrvoWg
