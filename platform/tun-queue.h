// A TUN device for a packet translator without Qt (Documentation/networking/
// tuntap.rst, netdevice(7)): IFF_TUN | IFF_NO_PI with a virtio-net header in
// front of every packet, so the kernel hands over and takes back TCP segments
// of up to 64 KiB (TSO) with their checksum left partial. The device exists
// while the queue is open. Results are errno values (0 success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace OrvoPlatform {

// struct virtio_net_hdr (include/uapi/linux/virtio_net.h), little-endian on x86.
struct VnetHeader
{
    static constexpr uint8_t kNeedsChecksum = 1; // VIRTIO_NET_HDR_F_NEEDS_CSUM
    static constexpr uint8_t kDataValid = 2;     // VIRTIO_NET_HDR_F_DATA_VALID
    static constexpr uint8_t kGsoNone = 0;
    static constexpr uint8_t kGsoTcpV4 = 1;
    static constexpr uint8_t kGsoTcpV6 = 4;
    static constexpr uint8_t kGsoUdpL4 = 5;
    static constexpr uint8_t kGsoEcn = 0x80;

    uint8_t flags = 0;
    uint8_t gsoType = kGsoNone;
    uint16_t headerLength = 0;
    uint16_t gsoSize = 0;
    uint16_t checksumStart = 0;
    uint16_t checksumOffset = 0;
};
static_assert(sizeof(VnetHeader) == 10);

class TunQueue
{
public:
    TunQueue() = default;
    ~TunQueue();
    TunQueue(const TunQueue&) = delete;
    TunQueue& operator=(const TunQueue&) = delete;

    // Creates the device `name` with TCP segmentation offload; EBUSY when a
    // device of that name is held by another process.
    int open(const std::string& name);
    void close();

    int descriptor() const { return fd; }
    unsigned index() const { return ifIndex; }
    const std::string& name() const { return ifName; }

    int setMtu(int mtu);
    int setUp();
    // netsh "set address ... static": replaces the IPv4 address and mask.
    int setAddressV4(uint32_t address, uint32_t mask); // host order

    // One packet, its VnetHeader first. Bytes moved or negative errno.
    long read(void* buffer, size_t capacity);
    long write(const void* packet, size_t length);

private:
    int ifreqCall(unsigned long request, void* ifr);
    int fd = -1;
    unsigned ifIndex = 0;
    std::string ifName;
};

} // namespace OrvoPlatform
