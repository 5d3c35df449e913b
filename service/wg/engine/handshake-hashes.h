// The hashes both ends of a Noise_IKpsk2 handshake start from, shared by the
// initiator (Engine) and the responder: the labelled key hashes behind mac1 and
// cookies, the hash mixing, and the initial chaining key and hash.
// See the WireGuard whitepaper, section 5.4.
#pragma once

#include "service/wg/engine/orvo-crypto.h"
#include "service/wg/engine/protocol-constants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace OrvoWg {

using HandshakeKey = std::array<uint8_t, 32>;

// BLAKE2s-256 of an eight-byte label followed by a key.
inline void labelledHash(HandshakeKey& out, const char* label, const HandshakeKey& key)
{
    uint8_t buf[40];
    std::memcpy(buf, label, 8);
    std::memcpy(buf + 8, key.data(), 32);
    OrvoCrypto::blake2s(out.data(), 32, buf, sizeof buf);
}

// h = HASH(h || data); every caller mixes at most 48 bytes.
inline void mixHash(HandshakeKey& h, const uint8_t* data, size_t len)
{
    uint8_t buf[32 + 48];
    std::memcpy(buf, h.data(), 32);
    std::memcpy(buf + 32, data, len);
    OrvoCrypto::blake2s(h.data(), 32, buf, 32 + len);
}

// Ci = HASH(construction), Hi = HASH(Ci || identifier).
inline void initialHandshakeHashes(HandshakeKey& chainingKey, HandshakeKey& hash)
{
    OrvoCrypto::blake2s(chainingKey.data(), 32, reinterpret_cast<const uint8_t*>(Protocol::kConstruction),
                        sizeof Protocol::kConstruction - 1);
    uint8_t buf[32 + sizeof Protocol::kIdentifier - 1];
    std::memcpy(buf, chainingKey.data(), 32);
    std::memcpy(buf + 32, Protocol::kIdentifier, sizeof Protocol::kIdentifier - 1);
    OrvoCrypto::blake2s(hash.data(), 32, buf, sizeof buf);
}

} // namespace OrvoWg
