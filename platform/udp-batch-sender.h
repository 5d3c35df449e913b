// Datagrams to one destination in as few system calls as the kernel allows:
// sendmmsg(2), and runs of equal length as one segmented send (UDP_SEGMENT,
// udp(7)). When the kernel turns a segmented send down, the same datagrams go
// one by one, and so does everything after on that socket. Without Qt, for the
// client's socket and the server's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace OrvoPlatform {

class UdpBatchSender
{
public:
    // One datagram of a batch.
    struct Datagram
    {
        const uint8_t* data = nullptr;
        size_t len = 0;
    };
    // Datagrams one system call carries at most.
    static constexpr size_t kMaxBatch = 64;

    // Sends `count` datagrams on socket `fd` to `address` (a sockaddr_in or
    // sockaddr_in6 of `addressLength` bytes) in order: 0 when all left,
    // otherwise the errno of the first that did not. `*sent` gets how many
    // left either way.
    int send(int fd, const void* address, uint32_t addressLength, const Datagram* datagrams, size_t count,
             size_t* sent);
    bool segmenting() const { return segmentationOn; }
    // Datagram by datagram from now on.
    void refuseSegmentation() { segmentationOn = false; }

private:
    bool segmentationOn = true;
};

} // namespace OrvoPlatform
