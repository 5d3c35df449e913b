// Transport data: session keys from a completed handshake, sealed packets
// with per-keypair counters, and the receive path with its replay window.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/engine.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <algorithm>
#include <cstring>

namespace OrvoWg {

using OrvoCrypto::Detail::load32;
using OrvoCrypto::Detail::load64;
using OrvoCrypto::Detail::store32;
using OrvoCrypto::Detail::store64;

namespace {

void counterNonce(uint8_t nonce[12], uint64_t counter)
{
    std::memset(nonce, 0, 4);
    store64(nonce + 4, counter);
}

} // namespace

void Engine::beginSession(bool initiator)
{
    Key t1{}, t2{};
    OrvoCrypto::kdf2(t1.data(), t2.data(), hs.chainingKey.data(), 32, nullptr, 0);
    Keypair kp;
    kp.valid = true;
    kp.initiator = initiator;
    kp.localIndex = hs.localIndex;
    kp.remoteIndex = hs.peerIndex;
    kp.sendKey = initiator ? t1 : t2;
    kp.receiveKey = initiator ? t2 : t1;
    kp.createdMs = nowMs();
    OrvoCrypto::wipe(t1.data(), 32);
    OrvoCrypto::wipe(t2.data(), 32);
    OrvoCrypto::wipe(hs.chainingKey.data(), 32);
    OrvoCrypto::wipe(hs.hash.data(), 32);
    OrvoCrypto::wipe(hs.ephemeralPrivate.data(), 32);
    hs.state = 0;
    hs.initiationsSent = 0;
    if (!initiator) {
        // Waits in next until the peer's first transport message confirms it.
        next.clear();
        next = kp;
        kp.clear();
        return;
    }
    previous.clear();
    previous = current;
    current = kp;
    kp.clear();
    counters.handshakes++;
    counters.sessionStartMs = counters.lastHandshakeMs = current.createdMs;
    if (delegate) delegate->handshakeComplete(true);
}

void Engine::sendTransport(const uint8_t* data, size_t len)
{
    if (!current.valid || current.sendCounter >= Protocol::kRejectAfterMessages || len > Protocol::kMaxPacket)
        return;
    const size_t prefix = size_t(std::max(obf.S4, 0));
    const size_t plain = len + paddingLength(len);
    const size_t size = prefix + Protocol::kTransportHeaderSize + plain + Protocol::kTagSize;
    if (sendScratch.size() < size) sendScratch.resize(size);
    uint8_t* d = sendScratch.data();
    OrvoCrypto::randomBytes(d, prefix);
    uint8_t* m = d + prefix;
    store32(m, randomInRange(obf.H4));
    store32(m + 4, current.remoteIndex);
    store64(m + 8, current.sendCounter);
    if (len > 0) std::memcpy(m + 16, data, len);
    std::memset(m + 16 + len, 0, plain - len); // the padding is zeros
    uint8_t nonce[12];
    counterNonce(nonce, current.sendCounter);
    OrvoCrypto::chacha20Poly1305Seal(m + 16, m + 16, plain, nullptr, 0, current.sendKey.data(), nonce);
    protectHeader(m, Protocol::kTransportHeaderSize, d);
    current.sendCounter++;
    counters.txPackets++;
    counters.txBytes += len;
    lastTransportSentMs = nowMs();
    transportSent = true;
    if (delegate) delegate->sendDatagram(d, size);
}

bool Engine::receiveTransport(const uint8_t* header, const uint8_t* msg, size_t len, Plaintext& out)
{
    if (len < Protocol::kMinTransportSize || len - Protocol::kTransportHeaderSize > Protocol::kMaxCiphertext)
        return false;
    const uint32_t index = load32(header + 4);
    Keypair* kp = nullptr;
    for (Keypair* k : {&current, &previous, &next})
        if (!kp && k->valid && k->localIndex == index) kp = k;
    if (!kp) return false;
    const uint64_t counter = load64(header + 8);
    uint8_t nonce[12];
    counterNonce(nonce, counter);
    const size_t base = out.size, plain = len - Protocol::kMinTransportSize;
    if (out.bytes.size() < base + plain) out.bytes.resize(base + plain);
    if (!OrvoCrypto::chacha20Poly1305Open(out.bytes.data() + base, msg + 16, len - 16, nullptr, 0,
                                          kp->receiveKey.data(), nonce) ||
        !kp->window.accept(counter))
        return false;
    out.size = base + plain;
    if (kp == &next) {
        previous.clear();
        previous = current;
        current = next;
        next = Keypair();
        counters.sessionStartMs = counters.lastHandshakeMs = current.createdMs;
        if (delegate) delegate->handshakeComplete(false);
    }
    counters.rxPackets++;
    counters.rxBytes += plain;
    return true;
}

void Engine::clearKeypairs()
{
    current.clear();
    previous.clear();
    next.clear();
}

} // namespace OrvoWg
