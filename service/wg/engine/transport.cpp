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

// The 12-byte AEAD nonce is four zero bytes, then the counter as store64 lays it out. It is unique
// per key only while no counter repeats under that key.
void counterNonce(uint8_t nonce[12], uint64_t counter)
{
    std::memset(nonce, 0, 4);
    store64(nonce + 4, counter);
}

} // namespace

// Turns the finished handshake in hs into a keypair. An initiator uses it at once; a responder
// parks it in next until commitOpen promotes it. The chaining key is wiped here, so a second call
// needs a new handshake.
void Engine::beginSession(bool initiator)
{
    Key t1{}, t2{};
    OrvoCrypto::kdf2(t1.data(), t2.data(), hs.chainingKey.data(), 32, nullptr, 0);
    Keypair kp;
    kp.valid = true;
    kp.initiator = initiator;
    kp.localIndex = hs.localIndex;
    kp.remoteIndex = hs.peerIndex;
    // Both ends derive the same t1 and t2, so the roles must mirror: the initiator sends with t1
    // and the responder receives with t1.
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
    // The old current stays as previous so that packets still in flight under it can be opened
    // after the switch.
    previous.clear();
    previous = current;
    current = kp;
    kp.clear();
    counters.handshakes++;
    counters.sessionStartMs = counters.lastHandshakeMs = current.createdMs;
    if (delegate) delegate->handshakeComplete(true);
}

// The whole datagram but the seal: counter taken, header written and
// protected, the key copied for whoever seals it.
bool Engine::prepareTransport(const uint8_t* data, size_t len, SealJob& job)
{
    // Checked before anything is written: a refused packet uses up no counter and leaves job as it
    // was.
    if (!current.valid || current.sendCounter >= Protocol::kRejectAfterMessages || len > Protocol::kMaxPacket)
        return false;
    const size_t prefix = size_t(std::max(obf.S4, 0));
    const size_t plain = len + paddingLength(len);
    const size_t size = prefix + Protocol::kTransportHeaderSize + plain + Protocol::kTagSize;
    // The buffer only grows and is reused between packets, so job.size, not the vector's size, is
    // the length to send.
    if (job.datagram.size() < size) job.datagram.resize(size);
    uint8_t* d = job.datagram.data();
    OrvoCrypto::randomBytes(d, prefix);
    // With S4 at 8, the header starts at byte 8 and the payload at byte 24; a negative S4 counts
    // as 0.
    uint8_t* m = d + prefix;
    store32(m, randomInRange(obf.H4));
    store32(m + 4, current.remoteIndex);
    store64(m + 8, current.sendCounter);
    if (len > 0) std::memcpy(m + 16, data, len);
    std::memset(m + 16 + len, 0, plain - len); // the padding is zeros
    protectHeader(m, Protocol::kTransportHeaderSize, d);
    job.size = size;
    job.at = prefix + Protocol::kTransportHeaderSize;
    job.plain = plain;
    job.counter = current.sendCounter;
    job.key = current.sendKey;
    // Advanced as soon as job holds the old value, so the next packet gets another nonce even if
    // this one is not sealed yet.
    current.sendCounter++;
    counters.txPackets++;
    counters.txBytes += len;
    lastTransportSentMs = nowMs();
    transportSent = true;
    return true;
}

// Needs only the job, no engine state. Encrypts in place from job.at and puts the tag behind the
// plaintext, in room already counted in job.size. The key is wiped afterwards, so a job can be
// sealed once per prepareTransport.
void Engine::seal(SealJob& job)
{
    uint8_t nonce[12];
    counterNonce(nonce, job.counter);
    uint8_t* p = job.datagram.data() + job.at;
    OrvoCrypto::chacha20Poly1305Seal(p, p, job.plain, nullptr, 0, job.key.data(), nonce);
    OrvoCrypto::wipe(job.key.data(), job.key.size());
}

// Null data with length 0 makes a keepalive, as runTimers sends it. A refused packet is dropped
// without notice to the caller.
void Engine::sendTransport(const uint8_t* data, size_t len)
{
    if (!prepareTransport(data, len, sendJob)) return;
    seal(sendJob);
    if (delegate) delegate->sendDatagram(sendJob.datagram.data(), sendJob.size);
}

// The keypair a transport message names and its key, copied for whoever opens it.
bool Engine::prepareOpen(const uint8_t* header, const uint8_t* msg, size_t len, OpenJob& job)
{
    // The minimum is tested first, so that the subtraction after it cannot wrap.
    if (len < Protocol::kMinTransportSize || len - Protocol::kTransportHeaderSize > Protocol::kMaxCiphertext)
        return false;
    const uint32_t index = load32(header + 4);
    const Keypair* kp = nullptr;
    for (const Keypair* k : {&current, &previous, &next})
        if (!kp && k->valid && k->localIndex == index) kp = k;
    if (!kp) return false;
    job.msg = msg;
    job.len = len;
    job.index = index;
    job.counter = load64(header + 8);
    job.key = kp->receiveKey;
    job.opened = false;
    return true;
}

// Writes job.len less header and tag bytes to out, which must have that room. The result goes into
// job.opened for commitOpen; the key is gone either way.
void Engine::open(OpenJob& job, uint8_t* out)
{
    uint8_t nonce[12];
    counterNonce(nonce, job.counter);
    job.opened =
        OrvoCrypto::chacha20Poly1305Open(out, job.msg + 16, job.len - 16, nullptr, 0, job.key.data(), nonce);
    OrvoCrypto::wipe(job.key.data(), job.key.size());
}

// An opened message against the replay window of its keypair, if that is
// still there; the peer's first message on a new keypair makes it current.
bool Engine::commitOpen(const OpenJob& job)
{
    // Looked up again by index, since the keypairs may have moved or been cleared since
    // prepareOpen.
    Keypair* kp = nullptr;
    for (Keypair* k : {&current, &previous, &next})
        if (!kp && k->valid && k->localIndex == job.index) kp = k;
    // The window is asked last, so a forged message with a high counter cannot move it and shut
    // out genuine ones.
    if (!job.opened || !kp || !kp->window.accept(job.counter)) return false;
    if (kp == &next) {
        previous.clear();
        previous = current;
        current = next;
        next = Keypair();
        counters.sessionStartMs = counters.lastHandshakeMs = current.createdMs;
        if (delegate) delegate->handshakeComplete(false);
    }
    counters.rxPackets++;
    // Padding is included here, unlike in txBytes; an empty keepalive adds 0.
    counters.rxBytes += job.len - Protocol::kMinTransportSize;
    return true;
}

// Appends the plaintext at out.size, so several messages can gather in one buffer. On failure
// out.size stays put, and whatever was written beyond it does not count.
bool Engine::receiveTransport(const uint8_t* header, const uint8_t* msg, size_t len, Plaintext& out)
{
    OpenJob job;
    if (!prepareOpen(header, msg, len, job)) return false;
    const size_t base = out.size, plain = len - Protocol::kMinTransportSize;
    if (out.bytes.size() < base + plain) out.bytes.resize(base + plain);
    open(job, out.bytes.data() + base);
    if (!commitOpen(job)) return false;
    out.size = base + plain;
    return true;
}

void Engine::clearKeypairs()
{
    current.clear();
    previous.clear();
    next.clear();
}

} // namespace OrvoWg
