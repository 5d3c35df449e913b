// Persistent TUN devices: TUNSETIFF / TUNSETPERSIST on /dev/net/tun
// (Documentation/networking/tuntap.rst); the list and link state from an
// RTM_GETLINK dump (rtnetlink(7)), since /sys/class/net shows the namespace
// sysfs was mounted in, not the caller's.
#include "platform/tuntap-adapter.h"

#include "platform/error-codes.h"
#include "platform/netlink-socket.h"
#include "platform/win32-error.h"

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/if_tun.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>

namespace OrvoPlatform {

namespace {

struct LinkState
{
    QString name;
    quint32 index = 0;
    bool up = false;
    bool tun = false;
};

LinkState parseLink(const nlmsghdr* nlh)
{
    const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
    LinkState s;
    s.index = quint32(ifi->ifi_index);
    s.up = (ifi->ifi_flags & IFF_UP) != 0;
    forEachAttribute(nlh, sizeof(*ifi), [&](const nlattr* a) {
        if (mnl_attr_get_type(a) == IFLA_IFNAME) s.name = QString::fromUtf8(mnl_attr_get_str(a));
        if (mnl_attr_get_type(a) != IFLA_LINKINFO) return;
        forEachNested(a, [&](const nlattr* info) {
            if (mnl_attr_get_type(info) == IFLA_INFO_KIND && std::strcmp(mnl_attr_get_str(info), "tun") == 0)
                s.tun = true;
        });
    });
    return s;
}

int dumpLinks(const std::function<void(const LinkState&)>& visit)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_GETLINK, NLM_F_DUMP, 0);
    NetlinkSocket s;
    return s.query(nlh, [&](const nlmsghdr* reply) {
        if (reply->nlmsg_type == RTM_NEWLINK) visit(parseLink(reply));
    });
}

bool findLink(const QString& name, LinkState* out)
{
    bool found = false;
    dumpLinks([&](const LinkState& s) {
        if (s.name != name) return;
        *out = s;
        found = true;
    });
    return found;
}

// Attaches to (or makes) the TUN device `name` and sets its persistence.
int setPersistent(const QString& name, bool persistent)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.isEmpty() || bytes.size() >= IFNAMSIZ) return OrvoError::InvalidParameter;
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) return win32FromErrno(errno);
    ifreq ifr{};
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::memcpy(ifr.ifr_name, bytes.constData(), size_t(bytes.size()));
    int rc = OrvoError::Success;
    if (::ioctl(fd, TUNSETIFF, &ifr) != 0 || ::ioctl(fd, TUNSETPERSIST, persistent ? 1 : 0) != 0)
        rc = win32FromErrno(errno);
    ::close(fd);
    return rc;
}

} // namespace

Result TuntapAdapter::list(QStringList* names)
{
    names->clear();
    return dumpLinks([&](const LinkState& s) {
        if (s.tun) names->append(s.name);
    });
}

Result TuntapAdapter::create(const QString& name)
{
    LinkState existing;
    if (findLink(name, &existing)) return OrvoError::ObjectAlreadyExists;
    return setPersistent(name, true);
}

Result TuntapAdapter::setEnabled(const QString& name, bool enabled)
{
    LinkState s;
    if (!findLink(name, &s)) return OrvoError::NotFound;
    return NetlinkLinks::setUp(s.index, enabled);
}

Result TuntapAdapter::remove(const QString& name)
{
    LinkState s;
    if (!findLink(name, &s) || !s.tun) return OrvoError::NotFound;
    return setPersistent(name, false);
}

bool TuntapAdapter::isListed(const QString& name, NetLuid* luid)
{
    LinkState s;
    if (!findLink(name, &s) || !s.up) return false;
    if (luid) *luid = NetlinkLinks::luidFromIndex(s.index);
    return true;
}

} // namespace OrvoPlatform
