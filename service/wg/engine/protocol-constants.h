// Constants of the WireGuard protocol itself (https://www.wireguard.com/protocol/
// and the whitepaper's timer section); our own tunables live in engine-tunables.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OrvoWg::Protocol {

constexpr char kConstruction[] = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
constexpr char kIdentifier[] = "WireGuard v1 zx2c4 Jason@zx2c4.com";
constexpr char kLabelMac1[] = "mac1----";
constexpr char kLabelCookie[] = "cookie--";

constexpr size_t kInitiationSize = 148;
constexpr size_t kResponseSize = 92;
constexpr size_t kCookieReplySize = 64;
constexpr size_t kTransportHeaderSize = 16;
constexpr size_t kTagSize = 16;
constexpr size_t kMinTransportSize = kTransportHeaderSize + kTagSize;

constexpr uint64_t kRekeyTimeoutMs = 5000;
constexpr int kMaxInitiationsPerAttempt = 18; // 90 s of attempts
constexpr uint64_t kRekeyAfterTimeMs = 120000;
constexpr uint64_t kRejectAfterTimeMs = 180000;
constexpr uint64_t kRekeyAfterMessages = uint64_t(1) << 60;
constexpr uint64_t kRejectAfterMessages = UINT64_MAX - 8192; // sending refused from here on
constexpr uint64_t kCookieLifetimeMs = 120000;
constexpr size_t kMaxPacket = 65535;
constexpr size_t kMaxCiphertext = 65535;

} // namespace OrvoWg::Protocol
