// Datagrams from one socket in one system call: recvmmsg(2), each with its
// sender's address and, where the kernel joined a run of them (UDP_GRO,
// udp(7)), the length of the segments it holds. Without Qt, for the client's
// socket and the server's.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace OrvoPlatform {

class UdpBatchReceiver
{
public:
    struct Received
    {
        size_t len = 0;
        size_t segment = 0; // `len` when not joined
        sockaddr_storage from{};
    };
    // Datagrams one system call takes at most.
    static constexpr int kMaxBatch = 64;

    // Fills up to `count` of the buffers (`capacity` bytes each) without
    // waiting: how many arrived, 0 when none was waiting, else -errno.
    static int receive(int fd, uint8_t* const* buffers, size_t capacity, Received* out, int count);
};

} // namespace OrvoPlatform
