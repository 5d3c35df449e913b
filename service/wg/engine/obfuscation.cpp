// How messages are framed on the wire: random prefixes, type values drawn
// from ranges, header protection, trailers, padding, chain and junk
// datagrams; and how a received datagram is recognised again.
#include "service/wg/engine/crypto-bytes.h"
#include "service/wg/engine/engine-tunables.h"
#include "service/wg/engine/engine.h"
#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <algorithm>
#include <cstring>

namespace OrvoWg {

using OrvoCrypto::Detail::load32;

namespace {

uint32_t random32()
{
    uint32_t r;
    OrvoCrypto::randomBytes(&r, sizeof r);
    return r;
}

size_t prefixOf(int32_t s)
{
    return size_t(std::max(s, 0));
}

} // namespace

void Engine::protectHeader(uint8_t* message, size_t length, const uint8_t* datagramStart) const
{
    if (headerProtection)
        OrvoCrypto::chacha20Xor(message, message, length, obf.headerProtectionKey.data(), datagramStart, 0);
}

// The full 32-bit range has width 2^32, so the width is kept in 64 bits.
uint32_t Engine::randomInRange(Range range) const
{
    if (range.lo == 0 && range.hi == 0) return 0;
    if (range.hi <= range.lo) return range.lo;
    const uint64_t width = uint64_t(range.hi) - range.lo + 1;
    return range.lo + uint32_t(random32() % width);
}

size_t Engine::trailerLength(size_t lengthSoFar) const
{
    if (!obf.randomTrailers || lengthSoFar >= Tunable::kPaddingBudget) return 0;
    return random32() % (Tunable::kPaddingBudget - lengthSoFar);
}

size_t Engine::paddingLength(size_t n) const
{
    const size_t used = n + Protocol::kMinTransportSize;
    if (used >= Tunable::kPaddingBudget) return 0;
    const size_t room = Tunable::kPaddingBudget - used;
    if (obf.contentPadding.lo != 0 || obf.contentPadding.hi != 0)
        return std::min<size_t>(randomInRange(obf.contentPadding), room);
    return obf.randomTrailers ? random32() % room : 0;
}

void Engine::sendJunkPackets()
{
    for (const auto& chain : chains) {
        if (!chain) continue;
        const uint64_t size = chain->size(0);
        if (size < 1 || size > Tunable::kMaxChainDatagram) continue;
        if (!delegate) {
            log("NO DELEGATE: obf chain dropped");
            continue;
        }
        std::vector<uint8_t> d(size);
        chain->write(d.data(), nullptr, 0);
        delegate->sendDatagram(d.data(), d.size());
    }
    for (int32_t i = 0; i < obf.Jc; ++i) {
        int64_t len = obf.Jmin;
        if (obf.Jmax > obf.Jmin) len += random32() % uint32_t(int64_t(obf.Jmax) - obf.Jmin + 1);
        if (len <= 0) continue;
        if (!delegate) {
            log("NO DELEGATE: junk dropped");
            return;
        }
        std::vector<uint8_t> d(static_cast<size_t>(len));
        OrvoCrypto::randomBytes(d.data(), d.size());
        delegate->sendDatagram(d.data(), d.size());
    }
}

// Prefix, the (masked) message, trailer: one buffer, one datagram.
void Engine::sendHandshakeMessage(const uint8_t* msg, size_t size, int32_t s)
{
    const size_t prefix = prefixOf(s);
    const size_t trailer = trailerLength(prefix + size);
    std::vector<uint8_t> d(prefix + size + trailer);
    OrvoCrypto::randomBytes(d.data(), prefix);
    std::memcpy(d.data() + prefix, msg, size);
    protectHeader(d.data() + prefix, size, d.data());
    OrvoCrypto::randomBytes(d.data() + prefix + size, trailer);
    if (delegate) delegate->sendDatagram(d.data(), d.size());
}

bool Engine::dispatch(Kind kind, const uint8_t* data, size_t len, size_t offset, Plaintext& out)
{
    static constexpr size_t kSizes[3] = {Protocol::kInitiationSize, Protocol::kResponseSize,
                                         Protocol::kCookieReplySize};
    const bool transport = kind == Kind::Transport;
    const size_t msgLen = transport ? len - offset : kSizes[int(kind)];
    const uint8_t* msg = data + offset;
    if (transport) {
        // Only the header is protected; the ciphertext is read where it lies.
        uint8_t header[Protocol::kTransportHeaderSize];
        std::memcpy(header, msg, sizeof header);
        if (headerProtection) protectHeader(header, sizeof header, data);
        return receiveTransport(header, msg, msgLen, out);
    }
    std::vector<uint8_t> copy;
    if (headerProtection) {
        copy.assign(msg, msg + msgLen);
        protectHeader(copy.data(), transport ? Protocol::kTransportHeaderSize : msgLen, data);
        msg = copy.data();
    }
    switch (kind) {
    case Kind::Initiation:
        return consumeInitiation(msg, msgLen);
    case Kind::Response:
        return consumeResponse(msg, msgLen);
    case Kind::CookieReply:
        return consumeCookieReply(msg, msgLen);
    case Kind::Transport:
        break;
    }
    return false;
}

uint32_t Engine::typeMask(const uint8_t* data) const
{
    if (!headerProtection) return 0;
    uint8_t ks[4] = {};
    OrvoCrypto::chacha20Xor(ks, ks, 4, obf.headerProtectionKey.data(), data, 0);
    return load32(ks);
}

void Engine::candidates(Candidate out[4]) const
{
    out[0] = {Kind::Initiation, obf.S1, obf.H1, Protocol::kInitiationSize};
    out[1] = {Kind::Response, obf.S2, obf.H2, Protocol::kResponseSize};
    out[2] = {Kind::CookieReply, obf.S3, obf.H3, Protocol::kCookieReplySize};
    out[3] = {Kind::Transport, obf.S4, obf.H4, Protocol::kTransportHeaderSize};
}

bool Engine::fits(const Candidate& k, const uint8_t* data, size_t len, uint32_t mask) const
{
    if (k.s < 0) return false; // a negative prefix is sent as none but never taken
    const size_t s = size_t(k.s);
    const bool sized = k.kind == Kind::Transport
                           ? len >= s + k.size
                           : len == s + k.size || (obf.randomTrailers && len > s + k.size);
    if (!sized) return false;
    const uint32_t type = load32(data + s) ^ mask;
    return type >= k.range.lo && type <= k.range.hi;
}

// Every kind whose length and type range fit is tried in turn, so a kind
// that fails its checks does not hide a later one.
void Engine::classify(const uint8_t* data, size_t len, Plaintext& out)
{
    const uint32_t mask = typeMask(data);
    Candidate kinds[4];
    candidates(kinds);
    for (const Candidate& k : kinds)
        if (fits(k, data, len, mask) && dispatch(k.kind, data, len, size_t(k.s), out)) return;
}

// Transport and nothing else classify would try first; the header comes back unprotected.
bool Engine::transportOnly(const uint8_t* data, size_t len, uint8_t header[16], size_t* offset) const
{
    const uint32_t mask = typeMask(data);
    Candidate kinds[4];
    candidates(kinds);
    for (const Candidate& k : kinds) {
        if (!fits(k, data, len, mask)) continue;
        if (k.kind != Kind::Transport) return false;
        *offset = size_t(k.s);
        std::memcpy(header, data + *offset, Protocol::kTransportHeaderSize);
        protectHeader(header, Protocol::kTransportHeaderSize, data);
        return true;
    }
    return false;
}

} // namespace OrvoWg
