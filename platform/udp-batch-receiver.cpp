#include "platform/udp-batch-receiver.h"
#include "platform/udp-offload-options.h"

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

namespace OrvoPlatform {

int UdpBatchReceiver::receive(int fd, uint8_t* const* buffers, size_t capacity, Received* out, int count)
{
    count = count < kMaxBatch ? count : kMaxBatch;
    iovec iov[kMaxBatch];
    mmsghdr msgs[kMaxBatch];
    struct alignas(cmsghdr) Control
    {
        char bytes[CMSG_SPACE(sizeof(int))];
    } control[kMaxBatch];
    for (int i = 0; i < count; ++i) {
        iov[i] = {buffers[i], capacity};
        std::memset(&msgs[i], 0, sizeof msgs[i]);
        msghdr& h = msgs[i].msg_hdr;
        h.msg_name = &out[i].from;
        h.msg_namelen = sizeof out[i].from;
        h.msg_iov = &iov[i];
        h.msg_iovlen = 1;
        h.msg_control = control[i].bytes;
        h.msg_controllen = sizeof control[i].bytes;
    }
    int r;
    do {
        r = ::recvmmsg(fd, msgs, unsigned(count), MSG_DONTWAIT, nullptr);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -errno;
    for (int i = 0; i < r; ++i) {
        out[i].len = msgs[i].msg_len;
        out[i].segment = msgs[i].msg_len;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msgs[i].msg_hdr); c; c = CMSG_NXTHDR(&msgs[i].msg_hdr, c)) {
            if (c->cmsg_level != SOL_UDP || c->cmsg_type != UDP_GRO) continue;
            int segment = 0;
            std::memcpy(&segment, CMSG_DATA(c), sizeof segment);
            if (segment > 0) out[i].segment = size_t(segment);
        }
    }
    return r;
}

} // namespace OrvoPlatform
