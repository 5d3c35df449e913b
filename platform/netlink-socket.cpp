/*
 * Carries one rtnetlink request at a time to the kernel and turns the outcome into a Win32-style
 * code. acknowledge() and query() only settle the flags; both then go through run(), which opens
 * the socket on first use, numbers the request and reads until libmnl reports the end of the
 * answer. Socket failures pass through fail(), which keeps the errno for lastErrno().
 */
#include "platform/netlink-socket.h"

#include "platform/error-codes.h"
#include "platform/win32-error.h"

#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace OrvoPlatform {

namespace {

// Large enough for a dump batch of a full route table.
constexpr size_t kReceiveSize = 32768;

int dataCallback(const nlmsghdr* nlh, void* data)
{
    // Null when the request came from acknowledge(), which has no use for data messages.
    const auto* reply = static_cast<const NetlinkSocket::Reply*>(data);
    if (reply && *reply) (*reply)(nlh);
    return MNL_CB_OK;
}

int attributeCallback(const nlattr* attr, void* data)
{
    (*static_cast<const AttributeVisitor*>(data))(attr);
    return MNL_CB_OK;
}

} // namespace

void forEachAttribute(const nlmsghdr* nlh, unsigned offset, const AttributeVisitor& visit)
{
    // The cast only fits libmnl's void* parameter; attributeCallback restores the const. The
    // visitor runs within this call, so a temporary lambda is enough.
    mnl_attr_parse(nlh, offset, attributeCallback, const_cast<AttributeVisitor*>(&visit));
}

void forEachNested(const nlattr* nest, const AttributeVisitor& visit)
{
    mnl_attr_parse_nested(nest, attributeCallback, const_cast<AttributeVisitor*>(&visit));
}

nlmsghdr* linkRequest(char* buf, unsigned short type, unsigned short flags, unsigned index)
{
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* ifi = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifinfomsg)));
    ifi->ifi_family = AF_UNSPEC;
    ifi->ifi_index = int(index);
    return nlh;
}

NetlinkSocket::~NetlinkSocket()
{
    if (socket) mnl_socket_close(socket);
}

int NetlinkSocket::fail(int err)
{
    savedErrno = err;
    return win32FromErrno(err);
}

int NetlinkSocket::open(unsigned groups)
{
    socket = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
    if (!socket) return fail(errno);
    if (mnl_socket_bind(socket, groups, MNL_SOCKET_AUTOPID) < 0) {
        // Kept before the close, which may overwrite errno. Resetting the pointer lets the next
        // run() open again and stops the destructor from closing twice.
        const int err = errno;
        mnl_socket_close(socket);
        socket = nullptr;
        return fail(err);
    }
    portId = mnl_socket_get_portid(socket);
    sequence = unsigned(::time(nullptr));
    return OrvoError::Success;
}

int NetlinkSocket::acknowledge(nlmsghdr* request)
{
    request->nlmsg_flags |= NLM_F_ACK;
    return run(request, nullptr);
}

int NetlinkSocket::query(nlmsghdr* request, const Reply& reply)
{
    // A dump ends with its own NLMSG_DONE, but a single lookup reply carries no end mark. Without
    // the acknowledgement the loop in run() would wait for another message.
    if (!(request->nlmsg_flags & NLM_F_DUMP)) request->nlmsg_flags |= NLM_F_ACK;
    return run(request, &reply);
}

int NetlinkSocket::run(nlmsghdr* request, const Reply* reply)
{
    if (!socket) {
        if (const int rc = open()) return rc;
    }
    // mnl_cb_run() checks each message against this number and the port id, so an answer to a
    // different request ends in an error.
    request->nlmsg_seq = ++sequence;
    if (mnl_socket_sendto(socket, request, request->nlmsg_len) < 0) return fail(errno);
    std::vector<char> buffer(kReceiveSize);
    for (;;) {
        const ssize_t n = mnl_socket_recvfrom(socket, buffer.data(), buffer.size());
        if (n < 0) return fail(errno);
        const int rc =
            mnl_cb_run(buffer.data(), size_t(n), sequence, portId, dataCallback, const_cast<Reply*>(reply));
        // A kernel refusal arrives here with its code in errno, while an acknowledgement (error 0)
        // or the end of a dump gives MNL_CB_STOP. Any other result means more messages follow.
        if (rc == MNL_CB_ERROR) return fail(errno);
        if (rc == MNL_CB_STOP) return OrvoError::Success;
    }
}

} // namespace OrvoPlatform
