// A plain TUN device (IFF_TUN | IFF_NO_PI, Documentation/networking/tuntap.rst):
// one IP packet per read and write, no header in front, as a WireGuard server
// moves them. The device exists while it is open. Results are errno values
// (0 success) or, for read and write, bytes moved or a negative errno.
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

    // Creates the device `name` (at most 15 characters), non-blocking.
    int open(const std::string& name);
    void close();

    int descriptor() const { return fd; }
    const std::string& name() const { return ifName; }

    int setMtu(int mtu);
    int setUp();
    // Adds an address with its prefix: 4 bytes for IPv4, 16 for IPv6 (network order).
    int addAddress(const uint8_t* address, size_t length, int prefix);

    // EAGAIN (negative) when nothing is waiting.
    long read(void* buffer, size_t capacity);
    long write(const void* packet, size_t length);

private:
    int fd = -1;
    std::string ifName;
};

} // namespace OrvoPlatform
