// rtnetlink(7): RTM_NEWADDR / RTM_DELADDR / RTM_GETADDR.
#include "platform/netlink-addresses.h"

#include "platform/error-codes.h"
#include "platform/netlink-socket.h"

#include <libmnl/libmnl.h>
#include <linux/if_addr.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace OrvoPlatform {

namespace {

// A LUID takes precedence over the index. luidToIndex asks the kernel for the link, so a LUID
// whose interface is gone fails here, before a request is built. A bare index is passed on as it
// stands and left for the kernel to judge.
int interfaceIndex(const UnicastAddressRow& row, quint32* index)
{
    if (row.interfaceLuid == 0) {
        *index = row.interfaceIndex;
        return OrvoError::Success;
    }
    return NetlinkLinks::luidToIndex(row.interfaceLuid, index);
}

int addressRequest(char* buf, quint16 type, quint16 flags, const UnicastAddressRow& row, nlmsghdr** out)
{
    const int length = row.address.length();
    // The prefix is bounded by the width of the address: for IPv4 the limit is 4 * 8, so 32 passes
    // and 33 is refused.
    if (length == 0 || row.onLinkPrefixLength > length * 8) return OrvoError::InvalidParameter;
    quint32 index = 0;
    if (const int rc = interfaceIndex(row, &index)) return rc;
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = type;
    nlh->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* ifa = static_cast<ifaddrmsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifaddrmsg)));
    ifa->ifa_family = row.address.isV6() ? AF_INET6 : AF_INET;
    ifa->ifa_prefixlen = row.onLinkPrefixLength;
    ifa->ifa_index = index;
    // The flag is sent twice. This header field holds 8 bits, while IFA_FLAGS below is the 32-bit
    // form, which the kernel prefers when it is present, so the two must agree.
    ifa->ifa_flags = IFA_F_NODAD;
    // Both attributes carry the same address because no peer is involved; they would differ on a
    // point-to-point link.
    mnl_attr_put(nlh, IFA_LOCAL, size_t(length), row.address.bytes.data());
    mnl_attr_put(nlh, IFA_ADDRESS, size_t(length), row.address.bytes.data());
    mnl_attr_put_u32(nlh, IFA_FLAGS, IFA_F_NODAD);
    *out = nlh;
    return OrvoError::Success;
}

UnicastAddressRow parseAddress(const nlmsghdr* nlh)
{
    const auto* ifa = static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(nlh));
    UnicastAddressRow row;
    row.interfaceIndex = ifa->ifa_index;
    row.interfaceLuid = NetlinkLinks::luidFromIndex(ifa->ifa_index);
    row.onLinkPrefixLength = ifa->ifa_prefixlen;
    row.address.family = ifa->ifa_family == AF_INET6 ? FamilyV6 : FamilyV4;
    const int length = row.address.length();
    // The outcome does not depend on attribute order. If IFA_ADDRESS comes first it is copied and
    // IFA_LOCAL overwrites it; if IFA_LOCAL comes first the address is no longer unspecified and
    // IFA_ADDRESS is skipped. A payload of the wrong size for the family is ignored.
    forEachAttribute(nlh, sizeof(*ifa), [&](const nlattr* a) {
        const int type = mnl_attr_get_type(a);
        // IFA_LOCAL is the interface's own address where it differs from the peer's.
        if ((type == IFA_LOCAL || (type == IFA_ADDRESS && row.address.isUnspecified())) &&
            mnl_attr_get_payload_len(a) == unsigned(length))
            std::memcpy(row.address.bytes.data(), mnl_attr_get_payload(a), size_t(length));
    });
    return row;
}

} // namespace

Result NetlinkAddresses::add(const UnicastAddressRow& row)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    // NLM_F_EXCL makes an address that is already there an error instead of a silent update.
    if (const int rc = addressRequest(buf, RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL, row, &nlh)) return rc;
    NetlinkSocket s;
    return s.acknowledge(nlh);
}

Result NetlinkAddresses::remove(const UnicastAddressRow& row)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = nullptr;
    if (const int rc = addressRequest(buf, RTM_DELADDR, 0, row, &nlh)) return rc;
    NetlinkSocket s;
    // The errno is read from the socket that carried the request, and it refines the general
    // failure code alone; other codes pass through unchanged.
    const int rc = s.acknowledge(nlh);
    // The kernel answers EADDRNOTAVAIL for an address that is not there.
    return rc == OrvoError::GenFailure && s.lastErrno() == EADDRNOTAVAIL ? int(OrvoError::NotFound) : rc;
}

Result NetlinkAddresses::list(quint16 family, QList<UnicastAddressRow>* out)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = mnl_nlmsg_put_header(buf);
    nlh->nlmsg_type = RTM_GETADDR;
    nlh->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    auto* ifa = static_cast<ifaddrmsg*>(mnl_nlmsg_put_extra_header(nlh, sizeof(ifaddrmsg)));
    ifa->ifa_family = family == FamilyV6 ? AF_INET6 : AF_INET;
    NetlinkSocket s;
    QList<UnicastAddressRow> rows;
    const int rc = s.query(nlh, [&](const nlmsghdr* m) {
        if (m->nlmsg_type == RTM_NEWADDR) rows.append(parseAddress(m));
    });
    // Rows are gathered aside, so a dump that fails halfway leaves the caller's list as it was.
    if (rc == 0) *out = rows;
    return rc;
}

} // namespace OrvoPlatform
