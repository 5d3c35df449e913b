// A TUN device (IFF_TUN | IFF_NO_PI, Documentation/networking/tuntap.rst):
// one IP packet per read and write, no header in front, as a WireGuard server
// moves them; or, with offloads, a virtio-net header (platform/tun-queue.h)
// in front of each, so reads and writes carry TCP super-segments of up to
// 64 KiB with their checksum left partial. The device exists while it is
// open. Results are errno values (0 success) or, for read and write, bytes
// moved or a negative errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace OrvoPlatform {

class PacketTun
{
public:
    PacketTun() = default;
    ~PacketTun();
    PacketTun(const PacketTun&) = delete;
    PacketTun& operator=(const PacketTun&) = delete;

    // Creates the device `name` (at most 15 characters), non-blocking. With
    // `offloads`, asks for the header and checksum and TCP segmentation
    // offloads; a kernel that refuses any of them gets the plain device.
    int open(const std::string& name, bool offloads = false);
    void close();

    int descriptor() const { return fd; }
    const std::string& name() const { return ifName; }
    // Whether reads and writes carry the virtio-net header.
    bool offloads() const { return vnet; }

    int setMtu(int mtu);
    int setUp();
    // Adds an address with its prefix: 4 bytes for IPv4, 16 for IPv6 (network order).
    int addAddress(const uint8_t* address, size_t length, int prefix);

    // EAGAIN (negative) when nothing is waiting.
    long read(void* buffer, size_t capacity);
    long write(const void* packet, size_t length);

private:
    int openDevice(const std::string& name, bool offloads);
    int fd = -1;
    bool vnet = false;
    std::string ifName;
};

} // namespace OrvoPlatform
