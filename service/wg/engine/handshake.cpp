// The Noise IKpsk2 handshake as WireGuard runs it
// (https://www.wireguard.com/protocol/): our initiation, the server's
// response, and the server's own initiation with our response.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/engine-tunables.h"
#include "service/wg/engine/engine.h"
#include "service/wg/engine/handshake-hashes.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OrvoWg {

using OrvoCrypto::Detail::load32;
using OrvoCrypto::Detail::store32;

namespace {

const uint8_t kZeroNonce[12] = {};

void mixKey(Key& c, const uint8_t* input, size_t len)
{
    OrvoCrypto::kdf1(c.data(), c.data(), 32, input, len);
}

void newEphemeral(Key& priv, Key& pub)
{
    OrvoCrypto::randomBytes(priv.data(), 32);
    priv[0] &= 248;
    priv[31] = (priv[31] & 127) | 64;
    OrvoCrypto::x25519PublicKey(pub.data(), priv.data());
}

uint32_t newSenderIndex()
{
    uint32_t index = 0;
    while (index == 0)
        OrvoCrypto::randomBytes(&index, sizeof index);
    return index;
}

bool debugTrace()
{
    const char* v = std::getenv("ORVO_WG_DEBUG");
    return v && v[0] == '1';
}

// Only public values are ever traced.
void trace(const Key& ephemeralPublic, const Key& serverPublic)
{
    char text[65];
    hexEncode(text, ephemeralPublic.data(), 32);
    std::fprintf(stderr, "WGDBG epub %s\n", text);
    hexEncode(text, serverPublic.data(), 32);
    std::fprintf(stderr, "WGDBG serverpub %s\n", text);
}

struct Secrets
{
    Key k{}, dh{};
    ~Secrets()
    {
        OrvoCrypto::wipe(k.data(), 32);
        OrvoCrypto::wipe(dh.data(), 32);
    }
};

} // namespace

void encodeTai64n(uint8_t out[12], uint64_t unix100ns)
{
    const uint64_t seconds = (uint64_t(1) << 62) + 10 + unix100ns / 10000000u;
    const uint32_t nanos = uint32_t(unix100ns % 10000000u * 100u) & ~uint32_t(0xffffff);
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(seconds >> (56 - 8 * i));
    for (int i = 0; i < 4; ++i)
        out[8 + i] = uint8_t(nanos >> (24 - 8 * i));
}

// Message layout: type 4, sender 4, ephemeral 32, static 48, timestamp 28, mac1 16, mac2 16.
void Engine::sendInitiation()
{
    uint8_t msg[Protocol::kInitiationSize] = {};
    Secrets s;
    Key h = initialHash, c = initialChainingKey;
    mixHash(h, peerPublicKey.data(), 32);
    newEphemeral(hs.ephemeralPrivate, hs.ephemeralPublic);
    std::memcpy(msg + 8, hs.ephemeralPublic.data(), 32);
    mixKey(c, msg + 8, 32);
    mixHash(h, msg + 8, 32);
    OrvoCrypto::x25519(s.dh.data(), hs.ephemeralPrivate.data(), peerPublicKey.data());
    OrvoCrypto::kdf2(c.data(), s.k.data(), c.data(), 32, s.dh.data(), 32);
    OrvoCrypto::chacha20Poly1305Seal(msg + 40, publicKey.data(), 32, h.data(), 32, s.k.data(), kZeroNonce);
    mixHash(h, msg + 40, 48);
    OrvoCrypto::kdf2(c.data(), s.k.data(), c.data(), 32, staticShared.data(), 32);
    uint8_t timestamp[12];
    encodeTai64n(timestamp, wallTime100ns());
    OrvoCrypto::chacha20Poly1305Seal(msg + 88, timestamp, 12, h.data(), 32, s.k.data(), kZeroNonce);
    mixHash(h, msg + 88, 28);
    hs.localIndex = newSenderIndex();
    store32(msg, randomInRange(obf.H1));
    store32(msg + 4, hs.localIndex);
    hs.hash = h;
    hs.chainingKey = c;
    OrvoCrypto::wipe(c.data(), 32);
    addMacs(msg, sizeof msg);
    hs.state = 1;
    hs.lastInitiationSentMs = nowMs();
    hs.initiationsSent++;
    if (debugTrace()) trace(hs.ephemeralPublic, peerPublicKey);
    sendJunkPackets();
    if (!delegate) {
        log("NO DELEGATE: initiation dropped");
        return;
    }
    sendHandshakeMessage(msg, sizeof msg, obf.S1);
    log("initiation sent");
}

// Layout: type 4, sender 4, receiver 4, ephemeral 32, empty 16, mac1 16, mac2 16.
bool Engine::consumeResponse(const uint8_t* msg, size_t len)
{
    if (hs.state != 1 || len != Protocol::kResponseSize || !mac1Valid(msg, len)) return false;
    if (load32(msg + 8) != hs.localIndex) return false;
    Secrets s;
    Key h = hs.hash, c = hs.chainingKey, tau{};
    mixKey(c, msg + 12, 32);
    mixHash(h, msg + 12, 32);
    bool ok = OrvoCrypto::x25519(s.dh.data(), hs.ephemeralPrivate.data(), msg + 12);
    mixKey(c, s.dh.data(), 32);
    OrvoCrypto::x25519(s.dh.data(), privateKey.data(), msg + 12);
    mixKey(c, s.dh.data(), 32);
    OrvoCrypto::kdf3(c.data(), tau.data(), s.k.data(), c.data(), 32, presharedKey.data(), 32);
    mixHash(h, tau.data(), 32);
    OrvoCrypto::wipe(tau.data(), 32);
    ok = ok && OrvoCrypto::chacha20Poly1305Open(nullptr, msg + 44, 16, h.data(), 32, s.k.data(), kZeroNonce);
    if (!ok) {
        OrvoCrypto::wipe(c.data(), 32);
        return false;
    }
    mixHash(h, msg + 44, 16);
    hs.hash = h;
    hs.chainingKey = c;
    OrvoCrypto::wipe(c.data(), 32);
    hs.state = 4;
    hs.peerIndex = load32(msg + 4);
    beginSession(true);
    return true;
}

bool Engine::consumeInitiation(const uint8_t* msg, size_t len)
{
    if (len != Protocol::kInitiationSize || !mac1Valid(msg, len)) return false;
    Secrets s;
    Key h = initialHash, c = initialChainingKey;
    uint8_t peerStatic[32], timestamp[12];
    mixHash(h, publicKey.data(), 32);
    mixKey(c, msg + 8, 32);
    mixHash(h, msg + 8, 32);
    bool ok = OrvoCrypto::x25519(s.dh.data(), privateKey.data(), msg + 8);
    OrvoCrypto::kdf2(c.data(), s.k.data(), c.data(), 32, s.dh.data(), 32);
    ok = ok &&
         OrvoCrypto::chacha20Poly1305Open(peerStatic, msg + 40, 48, h.data(), 32, s.k.data(), kZeroNonce);
    ok = ok && std::memcmp(peerStatic, peerPublicKey.data(), 32) == 0;
    if (ok) {
        mixHash(h, msg + 40, 48);
        OrvoCrypto::kdf2(c.data(), s.k.data(), c.data(), 32, staticShared.data(), 32);
        ok = OrvoCrypto::chacha20Poly1305Open(timestamp, msg + 88, 28, h.data(), 32, s.k.data(), kZeroNonce);
    }
    // Replay: the timestamp must grow. Flood guard: not too soon after the last one.
    ok = ok && std::memcmp(timestamp, lastTimestamp.data(), 12) > 0;
    const uint64_t now = nowMs();
    ok = ok && !(initiationAccepted && now - lastInitiationAcceptedMs < Tunable::kInitiationFloodMs);
    if (!ok) {
        OrvoCrypto::wipe(c.data(), 32);
        return false;
    }
    mixHash(h, msg + 88, 28);
    hs.hash = h;
    hs.chainingKey = c;
    OrvoCrypto::wipe(c.data(), 32);
    std::memcpy(lastTimestamp.data(), timestamp, 12);
    hs.peerIndex = load32(msg + 4);
    std::memcpy(hs.peerEphemeral.data(), msg + 8, 32);
    initiationAccepted = true;
    lastInitiationAcceptedMs = now;
    hs.state = 2;
    sendResponse();
    beginSession(false);
    return true;
}

void Engine::sendResponse()
{
    uint8_t msg[Protocol::kResponseSize] = {};
    Secrets s;
    Key h = hs.hash, c = hs.chainingKey, tau{};
    hs.localIndex = newSenderIndex();
    newEphemeral(hs.ephemeralPrivate, hs.ephemeralPublic);
    std::memcpy(msg + 12, hs.ephemeralPublic.data(), 32);
    mixKey(c, msg + 12, 32);
    mixHash(h, msg + 12, 32);
    OrvoCrypto::x25519(s.dh.data(), hs.ephemeralPrivate.data(), hs.peerEphemeral.data());
    mixKey(c, s.dh.data(), 32);
    OrvoCrypto::x25519(s.dh.data(), hs.ephemeralPrivate.data(), peerPublicKey.data());
    mixKey(c, s.dh.data(), 32);
    OrvoCrypto::kdf3(c.data(), tau.data(), s.k.data(), c.data(), 32, presharedKey.data(), 32);
    mixHash(h, tau.data(), 32);
    OrvoCrypto::wipe(tau.data(), 32);
    OrvoCrypto::chacha20Poly1305Seal(msg + 44, nullptr, 0, h.data(), 32, s.k.data(), kZeroNonce);
    mixHash(h, msg + 44, 16);
    store32(msg, randomInRange(obf.H2));
    store32(msg + 4, hs.localIndex);
    store32(msg + 8, hs.peerIndex);
    hs.hash = h;
    hs.chainingKey = c;
    OrvoCrypto::wipe(c.data(), 32);
    addMacs(msg, sizeof msg);
    hs.state = 3;
    if (delegate) sendHandshakeMessage(msg, sizeof msg, obf.S2);
}

} // namespace OrvoWg
