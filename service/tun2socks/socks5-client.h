// The client side of SOCKS5 (RFC 1928) without authentication: CONNECT for
// TCP flows, UDP ASSOCIATE with its datagram header for UDP.
#pragma once

#include "platform/ip-socket.h"
#include "service/tun2socks/ip-packet.h"

#include <cstddef>
#include <cstdint>

namespace OrvoTun2socks {

// A connected stream to `destination` through the proxy; false with a short reason.
bool socksConnect(OrvoPlatform::Ip4Endpoint proxy, FlowAddress destination, int timeoutMs,
                  OrvoPlatform::IpSocket* out, const char** why);

// An association: `control` must stay open while it is used; datagrams go to `relay`.
bool socksUdpAssociate(OrvoPlatform::Ip4Endpoint proxy, int timeoutMs, OrvoPlatform::IpSocket* control,
                       OrvoPlatform::Ip4Endpoint* relay, const char** why);

// The 10-byte header of a datagram to an IPv4 destination.
constexpr size_t kUdpHeaderV4 = 10;
void encodeUdpHeader(FlowAddress destination, uint8_t* out);
// The sender and header length of a relayed datagram; false for fragments,
// names and IPv6 senders, which have no IPv4 packet to go back in.
bool decodeUdpHeader(const uint8_t* data, size_t length, FlowAddress* from, size_t* headerLength);

} // namespace OrvoTun2socks
