#include "service/tun2socks/tun-translator.h"

#include "service/tun2socks/tun2socks-log.h"

#include <chrono>
#include <cstring>
#include <vector>

using OrvoPlatform::VnetHeader;

namespace OrvoTun2socks {

namespace {

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool TunTranslator::translateTcp(uint8_t* packet, const PacketInfo& info, bool partial, int64_t nowMs)
{
    NatFlow flow;
    if (info.source == listenerAt && info.destination.address == clientAddress) {
        if (!nat.inbound(info.destination.port, &flow)) return false;
        rewritePacket(packet, info, flow.destination, flow.application, partial);
        return true;
    }
    const bool opening = (info.tcpFlags & (kTcpSyn | kTcpAck)) == kTcpSyn;
    if (!nat.outbound(info.source, info.destination, opening, nowMs, &flow)) return false;
    rewritePacket(packet, info, FlowAddress{clientAddress, flow.port}, listenerAt, partial);
    return true;
}

bool TunTranslator::translate(uint8_t* frame, size_t length, int64_t nowMs)
{
    if (length < sizeof(VnetHeader)) return false;
    VnetHeader header;
    std::memcpy(&header, frame, sizeof header);
    uint8_t* packet = frame + sizeof header;
    PacketInfo info;
    if (!parsePacket(packet, length - sizeof header, &info)) return false;
    const bool partial = header.flags & VnetHeader::kNeedsChecksum;
    if (info.protocol == kProtoTcp) return translateTcp(packet, info, partial, nowMs);
    datagrams.outbound(info.source, info.destination, packet + info.payloadOffset,
                       info.totalLength - info.payloadOffset);
    return false;
}

int TunTranslator::run()
{
    std::vector<uint8_t> frame(sizeof(VnetHeader) + 65536);
    int64_t lastSweep = steadyMs();
    for (;;) {
        const long n = device.read(frame.data(), frame.size());
        if (n < 0) return int(-n);
        const int64_t now = steadyMs();
        if (translate(frame.data(), size_t(n), now)) device.write(frame.data(), size_t(n));
        if (now - lastSweep >= 1000) {
            nat.expire(now);
            lastSweep = now;
        }
    }
}

} // namespace OrvoTun2socks
