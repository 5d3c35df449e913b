// One rtnetlink request socket (rtnetlink(7), libmnl): a request that expects
// an acknowledgement, a request that expects one reply, and a dump. Used only
// inside the netlink-* wrappers. Results are Win32-style codes; the errno of
// the failure is kept for the log.
#pragma once

#include <functional>

struct mnl_socket;
struct nlattr;
struct nlmsghdr;

namespace OrvoPlatform {

class NetlinkSocket
{
public:
    using Reply = std::function<void(const nlmsghdr*)>;

    NetlinkSocket() = default;
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // Opens a NETLINK_ROUTE socket joined to the multicast `groups` (0: none).
    int open(unsigned groups = 0);
    // Sends `request` (flags NLM_F_ACK added) and waits for the acknowledgement.
    int acknowledge(nlmsghdr* request);
    // Sends `request` and passes every data message of the answer to `reply`
    // (one for a lookup, many for a dump with NLM_F_DUMP).
    int query(nlmsghdr* request, const Reply& reply);

    mnl_socket* handle() const { return socket; }
    int lastErrno() const { return savedErrno; }

    // Room for one request message.
    static constexpr int kRequestSize = 8192;

private:
    int run(nlmsghdr* request, const Reply* reply);
    int fail(int err);

    mnl_socket* socket = nullptr;
    unsigned portId = 0;
    unsigned sequence = 0;
    int savedErrno = 0;
};

// The attributes of a message after its `offset`-byte family header, and the
// attributes nested in one attribute.
using AttributeVisitor = std::function<void(const nlattr*)>;
void forEachAttribute(const nlmsghdr* nlh, unsigned offset, const AttributeVisitor& visit);
void forEachNested(const nlattr* nest, const AttributeVisitor& visit);

// A link message (RTM_NEWLINK, RTM_GETLINK ...) in `buf` (kRequestSize bytes)
// for the link `index` (0: any), with NLM_F_REQUEST and `flags`.
nlmsghdr* linkRequest(char* buf, unsigned short type, unsigned short flags, unsigned index);

} // namespace OrvoPlatform
