// ICMP echo over raw IPv4 packets: the in-tunnel health probes of the WireGuard
// backend and the echo answers of the test backend. Internet checksum per
// RFC 1071, ICMP per RFC 792.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kIcmpProbeSize = 36;

// The ones' complement of the ones' complement sum of `bytes` as big-endian
// 16-bit words (a final odd byte is the high half of a word).
uint16_t ipChecksum(const uint8_t* bytes, size_t count);

// A 36-byte IPv4 echo request from `source` to `destination` (host order),
// with its identifier, sequence and the fixed eight payload bytes.
std::array<uint8_t, kIcmpProbeSize> buildIcmpEchoProbe(uint32_t source, uint32_t destination,
                                                       uint16_t identifier, uint16_t sequence);

// A dotted IPv4 text (surrounding blanks ignored) as a host-order value.
bool parseIpv4HostOrder(const QString& text, uint32_t* out);

// True when `packet` is an IPv4 ICMP echo request (options allowed).
bool isIcmpEchoRequest(const uint8_t* packet, size_t len);
// Turns an echo request (checked by isIcmpEchoRequest) into its reply in
// place: addresses swapped, type 0, both checksums recomputed.
void makeIcmpEchoReply(uint8_t* packet, size_t len);
