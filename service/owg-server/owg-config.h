// The plane configuration orvo-owg-server reads: the wg-quick layout
// ([Interface] PrivateKey, Address, ListenPort, MTU and the OWG keys Jc, Jmin,
// Jmax, S1-S4, H1-H4, I1-I5; [Peer] PublicKey, PresharedKey, AllowedIPs,
// PersistentKeepalive), and optionally a sibling "params" file of K=V lines
// with the OWG keys, which the conf's own keys override. Pure parsing.
#pragma once

#include "service/wg/engine/engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvoOwg {

// An address with a prefix length: 4 bytes for IPv4, 16 for IPv6.
struct IpPrefix
{
    std::array<uint8_t, 16> address{};
    size_t length = 0;
    int bits = 0;

    // Whether the `length`-byte address at `a` lies inside this prefix.
    bool contains(const uint8_t* a, size_t len) const;
    // The address without host bits, so one range has one form.
    IpPrefix network() const;
};

struct PeerConfig
{
    std::string publicKeyText;
    OrvoWg::Key publicKey{};
    OrvoWg::Key presharedKey{};
    std::vector<IpPrefix> allowedIps;
    uint32_t persistentKeepalive = 0;
};

struct ServerConfig
{
    OrvoWg::Key privateKey{};
    std::vector<IpPrefix> addresses;
    uint16_t listenPort = 0;
    int mtu = 1420;
    OrvoWg::ObfParams obf;
    std::vector<PeerConfig> peers;
};

// Parses the conf text and the params text (may be empty). False with a
// reason naming the line when anything is malformed.
bool parseServerConfig(const std::string& conf, const std::string& params, ServerConfig* out,
                       std::string* error);
// Reads `path` and "params" beside it (when present) and parses them.
bool readServerConfig(const std::string& path, ServerConfig* out, std::string* error);
// "awg" for ".../awg.conf": the interface the conf is for.
std::string interfaceNameOf(const std::string& path);
// "198.51.100.1/24" or "2001:db8::1/64"; no prefix means the whole address.
bool parseIpPrefix(const std::string& text, IpPrefix* out);
// Whether two obfuscation settings frame datagrams alike.
bool sameObfuscation(const OrvoWg::ObfParams& a, const OrvoWg::ObfParams& b);

} // namespace OrvoOwg
