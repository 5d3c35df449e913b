// The engine's public calls and its configuration. Protocol pieces live in
// handshake.cpp, cookies.cpp, transport.cpp, timers.cpp and obfuscation.cpp.
#include "service/wg/engine/engine.h"

#include "platform/system-clock.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <algorithm>
#include <cstring>

namespace OrvoWg {

namespace {

bool allZero(const Key& k)
{
    return std::all_of(k.begin(), k.end(), [](uint8_t b) { return b == 0; });
}

bool overlap(Range a, Range b)
{
    return a.lo <= b.hi && b.lo <= a.hi;
}

// BLAKE2s-256 of a label followed by a key.
void labelledHash(Key& out, const char* label, const Key& key)
{
    uint8_t buf[40];
    std::memcpy(buf, label, 8);
    std::memcpy(buf + 8, key.data(), 32);
    OrvoCrypto::blake2s(out.data(), 32, buf, sizeof buf);
}

} // namespace

Engine::Engine(Delegate* delegate) : delegate(delegate) {}

Engine::~Engine()
{
    resetAll();
    OrvoCrypto::wipe(privateKey.data(), privateKey.size());
    OrvoCrypto::wipe(presharedKey.data(), presharedKey.size());
    OrvoCrypto::wipe(staticShared.data(), staticShared.size());
}

uint64_t Engine::nowMs() const
{
    return clock ? clock() : OrvoPlatform::SystemClock::bootTimeMs();
}

uint64_t Engine::wallTime100ns() const
{
    return clock ? clock() * 10000u : OrvoPlatform::SystemClock::wallTime100ns();
}

void Engine::log(const std::string& line) const
{
    if (logCallback) logCallback(line.c_str());
}

bool Engine::rejectConfig(const char* reason)
{
    configured = false;
    if (delegate) delegate->handshakeFailed(reason);
    return false;
}

bool Engine::checkParams(const ObfParams& p)
{
    const Range ranges[4] = {p.H1, p.H2, p.H3, p.H4};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (overlap(ranges[a], ranges[b])) return rejectConfig("H1..H4 must not overlap");
    if (!allZero(p.headerProtectionKey)) {
        for (int32_t s : {p.S1, p.S2, p.S3, p.S4})
            if (s < 12) return rejectConfig("S1..S4 must be >= 12 to use header protection");
    }
    return true;
}

void Engine::parseChains()
{
    const std::string* texts[5] = {&obf.I1, &obf.I2, &obf.I3, &obf.I4, &obf.I5};
    for (int k = 0; k < 5; ++k) {
        chains[k].reset();
        if (texts[k]->empty()) continue;
        std::string error;
        chains[k] = ObfChain::parse(*texts[k], &error);
        if (!chains[k] && !error.empty())
            log("obf chain I" + std::to_string(k + 1) + " parse failed: " + error);
    }
}

void Engine::resetHandshake()
{
    OrvoCrypto::wipe(&hs, sizeof hs);
    hs = Handshake();
}

// A configuration starts from nothing: no keys, sessions, counters or
// timestamps of an earlier server survive it.
void Engine::resetAll()
{
    configured = false;
    resetHandshake();
    clearKeypairs();
    lastTimestamp.fill(0);
    initiationAccepted = false;
    lastInitiationAcceptedMs = 0;
    cookie = Cookie();
    transportSent = false;
    lastTransportSentMs = 0;
    counters = EngineStats();
}

void Engine::configure(const EngineConfig& config)
{
    std::lock_guard<std::mutex> lock(mutex);
    resetAll();
    privateKey = config.privateKey;
    privateKey[0] &= 248;
    privateKey[31] = (privateKey[31] & 127) | 64;
    OrvoCrypto::x25519PublicKey(publicKey.data(), privateKey.data());
    peerPublicKey = config.peerPublicKey;
    presharedKey = config.presharedKey;
    persistentKeepalive = config.persistentKeepalive;
    obf = config.obf;
    if (!checkParams(obf)) return;
    headerProtection = !allZero(obf.headerProtectionKey);
    parseChains();
    if (!OrvoCrypto::x25519(staticShared.data(), privateKey.data(), peerPublicKey.data())) {
        rejectConfig("invalid remote public key");
        return;
    }
    labelledHash(mac1KeyToPeer, Protocol::kLabelMac1, peerPublicKey);
    labelledHash(mac1KeyFromPeer, Protocol::kLabelMac1, publicKey);
    labelledHash(cookieKey, Protocol::kLabelCookie, peerPublicKey);
    OrvoCrypto::blake2s(initialChainingKey.data(), 32,
                        reinterpret_cast<const uint8_t*>(Protocol::kConstruction),
                        sizeof Protocol::kConstruction - 1);
    uint8_t buf[32 + sizeof Protocol::kIdentifier - 1];
    std::memcpy(buf, initialChainingKey.data(), 32);
    std::memcpy(buf + 32, Protocol::kIdentifier, sizeof Protocol::kIdentifier - 1);
    OrvoCrypto::blake2s(initialHash.data(), 32, buf, sizeof buf);
    configured = true;
}

void Engine::startHandshake()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured) sendInitiation();
}

void Engine::receiveDatagram(const uint8_t* data, size_t len)
{
    // The thread's buffer is reused from packet to packet; a call nested in a
    // delivery (two engines wired together) takes one of its own.
    thread_local Plaintext scratch;
    thread_local bool delivering = false;
    Plaintext nested;
    Plaintext& out = delivering ? nested : scratch;
    out.size = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!configured || !data || len < Protocol::kMinTransportSize) return;
        classify(data, len, out);
    }
    // Outside the mutex, so the owner may answer with sendPacket.
    if (out.size == 0 || !delegate) return;
    const bool outer = !delivering;
    delivering = true;
    delegate->deliverPacket(out.bytes.data(), out.size);
    if (outer) delivering = false;
}

void Engine::sendPacket(const uint8_t* data, size_t len)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured && current.valid && (data || len == 0)) sendTransport(data, len);
}

void Engine::tick()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (configured) runTimers();
}

bool Engine::isHandshaking() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return hs.state == 1;
}

bool Engine::hasSession() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return current.valid;
}

EngineStats Engine::stats() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return counters;
}

} // namespace OrvoWg
