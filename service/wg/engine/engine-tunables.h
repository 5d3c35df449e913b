// Choices of this engine beyond the protocol: the obfuscation's size budget
// and the initiation flood guard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OrvoWg::Tunable {

// Trailers and random padding keep datagrams under this many bytes.
constexpr size_t kPaddingBudget = 500;
// Peer initiations closer together than this are dropped.
constexpr uint64_t kInitiationFloodMs = 20;
// A chain datagram must be 1 to this many bytes.
constexpr uint64_t kMaxChainDatagram = 65535;
// The header-protection nonce: the first bytes of the random prefix.
constexpr int32_t kHeaderNonceSize = 12;

} // namespace OrvoWg::Tunable
