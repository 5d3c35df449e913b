// sendmmsg(2) with the UDP_SEGMENT offload (udp(7),
// Documentation/networking/segmentation-offloads.rst).
#include "platform/udp-batch-sender.h"
#include "platform/udp-offload-options.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

namespace OrvoPlatform {

namespace {

constexpr size_t kMaxSegments = 64;          // UDP_MAX_SEGMENTS
constexpr size_t kMaxSegmentedBytes = 65000; // below the IPv4 datagram limit with headers

// Errors by which the kernel turns a segmented send down (no checksum offload
// on the route's device, checksums turned off on the socket, an old kernel).
bool refusesSegmentation(int error)
{
    return error == EIO || error == EINVAL || error == EOPNOTSUPP || error == ENOPROTOOPT;
}

// How many datagrams from `first` one segmented send can carry: a run of equal
// lengths, ended early by one shorter datagram.
size_t segmentRun(const UdpBatchSender::Datagram* d, size_t first, size_t count)
{
    const size_t seg = d[first].len;
    size_t n = 1, total = seg;
    while (first + n < count && n < kMaxSegments && d[first + n].len <= seg &&
           total + d[first + n].len <= kMaxSegmentedBytes && seg > 0) {
        total += d[first + n].len;
        if (d[first + n++].len < seg) break;
    }
    return n;
}

struct alignas(cmsghdr) SegmentControl
{
    char bytes[CMSG_SPACE(sizeof(uint16_t))];
};

void addSegmentSize(msghdr& h, SegmentControl& control, size_t segment)
{
    h.msg_control = control.bytes;
    h.msg_controllen = sizeof control.bytes;
    cmsghdr* c = CMSG_FIRSTHDR(&h);
    c->cmsg_level = SOL_UDP;
    c->cmsg_type = UDP_SEGMENT;
    c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    const uint16_t seg = uint16_t(segment);
    std::memcpy(CMSG_DATA(c), &seg, sizeof seg);
}

} // namespace

int UdpBatchSender::send(int fd, const void* address, uint32_t addressLength, const Datagram* datagrams,
                         size_t count, size_t* sent)
{
    *sent = 0;
    iovec iov[kMaxBatch];
    mmsghdr msgs[kMaxBatch];
    SegmentControl control[kMaxBatch];
    size_t carried[kMaxBatch];
    while (*sent < count) {
        // One call: up to kMaxBatch datagrams, grouped into messages.
        const Datagram* d = datagrams + *sent;
        const size_t slice = std::min(count - *sent, kMaxBatch);
        for (size_t i = 0; i < slice; ++i)
            iov[i] = {const_cast<uint8_t*>(d[i].data), d[i].len};
        size_t m = 0, first = 0;
        bool segmentedFirst = false;
        while (first < slice) {
            const size_t n = segmentationOn ? segmentRun(d, first, slice) : 1;
            std::memset(&msgs[m], 0, sizeof msgs[m]);
            msghdr& h = msgs[m].msg_hdr;
            h.msg_name = const_cast<void*>(address);
            h.msg_namelen = socklen_t(addressLength);
            h.msg_iov = &iov[first];
            h.msg_iovlen = n;
            if (n > 1) {
                addSegmentSize(h, control[m], d[first].len);
                if (m == 0) segmentedFirst = true;
            }
            carried[m++] = n;
            first += n;
        }
        int r;
        do {
            r = ::sendmmsg(fd, msgs, unsigned(m), MSG_NOSIGNAL);
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
            if (segmentedFirst && refusesSegmentation(errno)) {
                segmentationOn = false; // the same datagrams again, one by one
                continue;
            }
            return errno;
        }
        for (int i = 0; i < r; ++i)
            *sent += carried[i];
    }
    return 0;
}

} // namespace OrvoPlatform
